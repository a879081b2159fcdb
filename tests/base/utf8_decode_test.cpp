// utf8_decode: code units, counts, the 500-byte limit and sequences cut by the terminator.
#include "base/utf8.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the table. `count` is one more than the number of units, because a terminator reached
// within the limit is counted too: "AB" gives 3.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<wchar_t> units;  // without the trailing zero
    int32_t count;
};

// The buffer has one place more than the limit, for the closing zero. It is filled with a nonzero
// value, so a zero found in it was written by the decoder.
std::vector<wchar_t> decode(const char* text, int32_t limit, int32_t* count) {
    std::vector<wchar_t> out(static_cast<size_t>(limit) + 1, L'\x7777');
    *count = utf8_decode(out.data(), text, limit);
    return out;
}

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesTheCodeUnitsAndTheCount) {
    const DecodeCase& c = GetParam();
    int32_t count = 0;
    const auto out = decode(c.bytes.c_str(), 500, &count);
    EXPECT_EQ(count, c.count);
    for (size_t i = 0; i < c.units.size(); ++i) EXPECT_EQ(out[i], c.units[i]) << "unit " << i;
    EXPECT_EQ(out[c.units.size()], 0) << "a zero follows the last unit";
}

// Bytes that are not valid UTF-8 still have fixed results. A1 E3 is read as a two-byte sequence:
// (0xA1 & 0x1F) << 6 | (0xE3 & 0x3F) = 64 + 35 = 99. A lead of F8 is read as three bytes: 0x8000 |
// 0x40 | 0x02 = 0x8042. A sequence cut by the terminator gives no unit. Literals are split before
// a letter such as A, which would otherwise extend the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(
        DecodeCase{"Ascii", "A", {65}, 2}, DecodeCase{"TwoLetters", "AB", {65, 66}, 3},
        DecodeCase{"Empty", "", {}, 1}, DecodeCase{"TwoBytes", "\xC3\xA9", {233}, 2},
        DecodeCase{"ThreeBytes", "\xE4\xB8\xAD", {0x4E2D}, 2},
        DecodeCase{"GbkPairReadAsTwoBytes", "\xA1\xE3", {99}, 2},
        DecodeCase{"FourBytesKeepTheNextCharacter", "\xF0\x9F\x98\x80" "AB", {0x1F600, 65, 66}, 4},
        DecodeCase{"SupplementaryCjk", "\xF0\xA0\x80\x80", {0x20000}, 2},
        DecodeCase{"FourByteLeadCutAfterThree", "A\xF0\x9F\x98", {65}, 2},
        DecodeCase{"NoUtf8LeadReadAsThree", "\xF8\x81\x82" "A", {0x8042, 65}, 3},
        DecodeCase{"Mixed", "ID=\xE5\xBC\xA0", {'I', 'D', '=', 0x5F20}, 5},
        DecodeCase{"TwoByteLeadCutByTerminator", "A\xC3", {65}, 2},
        DecodeCase{"ThreeByteLeadCutAfterOne", "A\xE4\xB8", {65}, 2},
        DecodeCase{"ThreeByteLeadCutAtOnce", "\xE4", {}, 1}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// The limit ends the decoding before a terminator is met, so the count equals the units, yet a
// zero is still written after them.
TEST(Utf8DecodeLimit, StopsAfterFiveHundredBytesWithoutCountingATerminator) {
    const std::string text(600, 'x');
    int32_t count = 0;
    const auto out = decode(text.c_str(), 500, &count);
    EXPECT_EQ(count, 500);
    EXPECT_EQ(out[499], L'x');
    EXPECT_EQ(out[500], 0);
}

// The three-byte character starts at byte 499, inside the limit, and is read to its end at byte
// 501. It becomes the 500th unit, and none of the y's follow it.
TEST(Utf8DecodeLimit, FinishesTheCharacterBegunBeforeTheLimit) {
    const std::string text = std::string(499, 'x') + "\xE4\xB8\xAD" + "yyyy";
    int32_t count = 0;
    const auto out = decode(text.c_str(), 500, &count);
    EXPECT_EQ(count, 500);
    EXPECT_EQ(out[499], 0x4E2D);
    EXPECT_EQ(out[500], 0);
}

// The text ends at the last byte of a readable page followed by an unreadable one: a decoder that
// read past the terminator would fault.
class Utf8DecodeAtPageEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(Utf8DecodeAtPageEnd, NeverReadsPastTheTerminator) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    char* base = static_cast<char*>(mapping);
    // From here on, touching the second page faults.
    ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
    const size_t length = std::strlen(GetParam()) + 1;
    // Puts the terminator on the last readable byte, base[page - 1].
    char* text = base + page - length;
    std::memcpy(text, GetParam(), length);
    wchar_t out[501];
    const int32_t count = utf8_decode(out, text, 500);
    // A loose bound, since the terminator alone counts as 1; the real check is that the call
    // returns.
    EXPECT_GE(count, 1);
    munmap(mapping, 2 * page);
}

INSTANTIATE_TEST_SUITE_P(CutSequences, Utf8DecodeAtPageEnd,
                         ::testing::Values("\xC3", "\xE4", "\xE4\xB8", "\xFF\x80", "ab\xE4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Named by index, as the raw bytes cannot form a valid test name.
                             return "Sequence" + std::to_string(info.index);
                         });

}  // namespace
