#include "render/label_text.h"

#include "base/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// The text fills the buffer to `length` bytes after a cut; a trailing partial character would
// reach the text drawer as a wrong glyph.
void dropSplitCharacter(char* text, size_t length) {
    size_t lead = length;
    while (lead > 0 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    --lead;
    if (lead + static_cast<size_t>(utf8SequenceLength(static_cast<uint8_t>(text[lead]))) > length)
        memset(text + lead, 0, length - lead);
}

// %.Nf of a finite double under 1e9 in magnitude, N up to 9, from its exact binary value: the
// mantissa times 10^N, shifted down with ties to even, as glibc rounds, in integers: the numbers
// label rows show, without the general conversion's work. Anything else gives
// errc::value_too_large, for that conversion.
std::to_chars_result writeFixed(double value, int digits, char* first, char* last) {
    constexpr uint64_t kPowers[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
    const std::to_chars_result other{first, std::errc::value_too_large};
    if (digits > 9 || !(std::fabs(value) < 1e9)) return other;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (exponent == 0 && (bits << 1) != 0) return other;  // below DBL_MIN
    const uint64_t fractionBits = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t mantissa = exponent == 0 ? 0 : fractionBits | uint64_t{1} << 52;
    // value = mantissa / 2^shift; under 1e9 the shift is at least 23.
    const int shift = 1075 - exponent;
    if (exponent != 0 && shift > 127) return other;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowers[digits];
    uint64_t whole = 0;
    if (exponent != 0) {
        const unsigned __int128 one = static_cast<unsigned __int128>(1) << shift;
        const unsigned __int128 rest = scaled & (one - 1), half = one >> 1;
        whole = static_cast<uint64_t>(scaled >> shift);
        if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }
    if (last - first < 32) return other;
    char* at = first;
    if (bits >> 63 != 0) *at++ = '-';
    at = std::to_chars(at, last, whole / kPowers[digits]).ptr;
    if (digits == 0) return {at, std::errc()};
    *at++ = '.';
    uint64_t fraction = whole % kPowers[digits];
    for (int i = digits - 1; i >= 0; --i, fraction /= 10)
        at[i] = static_cast<char>('0' + fraction % 10);
    return {at + digits, std::errc()};
}

// The text of a format using only the conversions label rows use: %d and %ld, %f with an
// optional precision and the zero flag (which, with no width, changes nothing), and %%. Written
// as printf writes them: std::to_chars gives the same digits, correctly rounded, as glibc's %f.
// False when the format holds anything else.
class LabelWriter {
public:
    // Enough for three doubles of 309 integer digits each and the rows' words.
    static constexpr size_t kRoom = 1024;

    bool write(const char* format, va_list args) {
        va_list mine;
        va_copy(mine, args);
        bool written = true;
        for (const char* at = format; written && *at != '\0'; ++at) {
            if (*at != '%') {
                written = put(*at);
                continue;
            }
            at = conversion(at + 1, &mine);
            written = at != nullptr;
        }
        va_end(mine);
        return written;
    }
    const char* text() const { return text_; }
    size_t length() const { return length_; }

private:
    bool put(char c) {
        if (length_ == kRoom) return false;
        text_[length_++] = c;
        return true;
    }

    // Writes the conversion whose text begins at `at` (past its '%'); where it ends, or null.
    const char* conversion(const char* at, va_list* args) {
        if (*at == '%') return put('%') ? at : nullptr;
        while (*at == '0') ++at;
        int precision = -1;
        if (*at == '.') {
            precision = 0;
            for (++at; *at >= '0' && *at <= '9' && precision <= 99; ++at)
                precision = precision * 10 + (*at - '0');
            if (precision > 99) return nullptr;
        }
        const bool isLong = *at == 'l';
        if (isLong) ++at;
        std::to_chars_result written{};
        char* end = text_ + kRoom;
        if ((*at == 'd' || *at == 'i') && precision < 0) {
            written = isLong ? std::to_chars(text_ + length_, end, va_arg(*args, long))
                             : std::to_chars(text_ + length_, end, va_arg(*args, int));
        } else if (*at == 'f' && !isLong) {
            const double value = va_arg(*args, double);
            const int digits = precision < 0 ? 6 : precision;
            written = writeFixed(value, digits, text_ + length_, end);
            if (written.ec != std::errc())
                written = std::to_chars(text_ + length_, end, value, std::chars_format::fixed,
                                        digits);
        } else {
            return nullptr;
        }
        if (written.ec != std::errc()) return nullptr;
        length_ = static_cast<size_t>(written.ptr - text_);
        return at;
    }

    char text_[kRoom];
    size_t length_ = 0;
};

// As vsnprintf(buffer, size, ...) would: as much as fits before the terminating zero. The number
// of bytes of the whole text, or -1.
int printLabel(char* buffer, size_t size, const char* format, va_list args) {
    LabelWriter writer;
    if (!writer.write(format, args)) return vsnprintf(buffer, size, format, args);
    const size_t kept = std::min(writer.length(), size - 1);
    memcpy(buffer, writer.text(), kept);
    buffer[kept] = '\0';
    return static_cast<int>(writer.length());
}

}  // namespace

void formatLabelV(char* buffer, size_t size, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) return;
    memset(buffer, 0, size);
    const int written = printLabel(buffer, size, format, args);
    if (written < 0) {
        memset(buffer, 0, size);
        return;
    }
    if (static_cast<size_t>(written) >= size) dropSplitCharacter(buffer, size - 1);
}

size_t boundedNameLength(const char* field, size_t fieldLength) {
    if (field == nullptr) return 0;
    const void* end = memchr(field, '\0', fieldLength);
    return end == nullptr ? fieldLength : static_cast<const char*>(end) - field;
}
