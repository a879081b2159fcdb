// Label rows are formatted without vsnprintf for the conversions they use; every text must be
// the one vsnprintf writes, digit for digit, at every buffer size.
#include "render/label_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using Formatter = void (*)(char* buffer, size_t size, const char* format, va_list args);

// The size must not exceed the 128 bytes of buffer. strnlen stops at that size, so a formatter
// that left out the terminator gives a longer text instead of a read past the end.
std::string through(Formatter formatter, size_t size, const char* format, va_list args) {
    char buffer[128];
    formatter(buffer, size, format, args);
    return std::string(buffer, strnlen(buffer, size));
}

// Drops vsnprintf's result so that the function fits the Formatter type.
void byVsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    vsnprintf(buffer, size, format, args);
}

// The label formatter and vsnprintf given the same arguments: equal, or both texts.
testing::AssertionResult sameAsVsnprintf(size_t size, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
testing::AssertionResult sameAsVsnprintf(size_t size, const char* format, ...) {
    // A va_list is used up by the formatter that reads it, so the second one needs a copy taken
    // before the first runs.
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const std::string ours = through(formatLabelV, size, format, args);
    const std::string theirs = through(byVsnprintf, size, format, copy);
    va_end(copy);
    va_end(args);
    if (ours == theirs) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << ours << "\" where vsnprintf writes \"" << theirs
                                       << "\"";
}

// From roomy to terminator only. "Scroe=0.125" has 11 characters and just fits 12, while 7 cuts it
// to "Scroe=" and 2 to "S".
constexpr size_t kSizes[] = {64, 12, 7, 2, 1};

// 0.125, 0.375 and 2.5 are exact in binary, so %.2f and %.0f meet true ties: 0.12, 0.38 and 2 when
// rounding to even. 0.0005 and 0.9995 are not exact, so the stored value's side of the tie
// decides. The signed zeros, infinities and NaNs test the sign.
const double kDoubles[] = {0.0, -0.0, 0.0005, 0.0015, 0.125, 0.375, 2.5, -2.5, 0.9995, 1e-320,
                           DBL_MIN, DBL_MAX, -DBL_MAX, 1e22, 123456.7895, 36.55, -40.05,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN()};

TEST(LabelFormat, NumbersAreWrittenAsVsnprintfWritesThem) {
    for (size_t size : kSizes) {
        for (double v : kDoubles) {
            SCOPED_TRACE(testing::Message() << "size " << size << " value " << v);
            EXPECT_TRUE(sameAsVsnprintf(size, "Scroe=%0.3f", v));
            EXPECT_TRUE(sameAsVsnprintf(size, "%.2f|%.0f|%f", v, v, v));
            EXPECT_TRUE(sameAsVsnprintf(size, "Y=%0.3f P=%0.3f R=%0.3f", v, -v, v / 3));
        }
        for (long v : {0L, 7L, -1L, 4711L, static_cast<long>(INT_MAX), LONG_MIN, LONG_MAX}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " value " << v);
            EXPECT_TRUE(sameAsVsnprintf(size, "ID=%ld", v));
            // With a 64-bit long, LONG_MAX narrows to -1 and LONG_MIN to 0. No value here becomes
            // INT_MIN, so -i cannot overflow.
            const int i = static_cast<int>(v);
            EXPECT_TRUE(sameAsVsnprintf(size, "SIZE=%d %i 100%%", i, -i));
        }
    }
}

// Conversions the rows do not use still reach vsnprintf.
TEST(LabelFormat, OtherConversionsAreVsnprintfs) {
    EXPECT_TRUE(sameAsVsnprintf(64, "%5d|%-4d|%+.1f|%x|%s|%e", 42, 7, 2.25, 255u, "name", 1.5));
    // The text of %.150f is 152 characters long, so this also covers a cut inside a delegated
    // conversion.
    EXPECT_TRUE(sameAsVsnprintf(64, "%.3d|%lf|%.150f", 5, 0.5, 1.0));
    EXPECT_TRUE(sameAsVsnprintf(64, "%0.1f\u2103", 36.55));
}

TEST(LabelFormat, RandomDoublesRoundAsVsnprintf) {
    // The fixed seed repeats the same bit patterns on each run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> ordinary(-1000.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern, then values near the thousandths a score or a temperature shows.
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Multiples of 0.0005: the odd ones, such as 36.5505, lie halfway between two thousandths,
        // where a rounding slip would show.
        if (i % 3 == 1) v = std::round(ordinary(random) * 2000.0) / 2000.0;
        // Exponents from -40 to 39 spread the values from tiny fractions up to about 5.5e14.
        if (i % 3 == 2) v = std::ldexp(ordinary(random), static_cast<int>(bits % 80) - 40);
        ASSERT_TRUE(sameAsVsnprintf(64, "%0.3f %0.1f", v, v)) << v;
        ASSERT_TRUE(sameAsVsnprintf(64, "%.0f %.2f %f %.9f", v, v, v, v)) << v;
    }
}

}  // namespace
