/*
 * Checks two small helpers directly, without drawing: a test for one bit of a show mask, and a
 * bounded copy of text fields. The mask cases are a table of mask, bit number and answer. The copy
 * tests fill the destination with a known byte first, so that they can tell copied bytes, zeroed
 * bytes and untouched bytes apart. Together they fix that the copy stays within the smaller of the
 * two lengths, adds no terminator to a full field and does nothing for a null pointer.
 */
#include "render/object_overlays.h"
#include "render/utf8_to_ansi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Bits are numbered from 1, so bit 8 is 0x80.
struct MaskCase {
    uint8_t mask;
    uint32_t bit;
    bool expected;
};

void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << "mask 0x" << std::hex << int(c.mask) << std::dec << " bit " << c.bit;
}

class MaskEnable : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskEnable, TestsBitNumbersFromOne) {
    const MaskCase c = GetParam();
    EXPECT_EQ(getMaskEnable(c.mask, c.bit), c.expected);
}

// Each bit is tried alone and as the only one missing. Numbers outside 1 to 8 must give false even
// with all bits set: 33 would mean a shift by 32, which some processors treat as 0 and so would
// answer for bit 1.
INSTANTIATE_TEST_SUITE_P(Bits, MaskEnable,
                         testing::Values(MaskCase{0x01, 1, true}, MaskCase{0x80, 8, true},
                                         MaskCase{0xFE, 1, false}, MaskCase{0x02, 2, true},
                                         MaskCase{0xFD, 2, false}, MaskCase{0x7F, 8, false},
                                         MaskCase{0xFF, 0, false}, MaskCase{0xFF, 9, false},
                                         MaskCase{0xFF, 33, false},
                                         MaskCase{0xFF, 0xFFFFFFFFu, false}));

// Destination pre-filled with 0xEE so that what the copy leaves alone shows.
std::vector<char> copied(const std::vector<char>& source, uint32_t sourceLength,
                         uint32_t destinationSize, size_t destinationBytes) {
    // The real buffer may be larger than the size passed on, so a write past that size lands in
    // memory the test can inspect.
    std::vector<char> destination(destinationBytes, '\xEE');
    Utf8ToAnsi(source.data(), sourceLength, destination.data(), destinationSize);
    return destination;
}

TEST(Utf8ToAnsi, CopiesUpToTheZeroByteAndZeroesTheRestOfTheSpan) {
    std::vector<char> source(128, 'x');
    // Six bytes include the terminator. The 'x' bytes behind it would show up if the copy went on
    // past the zero.
    memcpy(source.data(), "Alice", 6);
    const auto destination = copied(source, 128, 256, 256);
    EXPECT_EQ(std::string(destination.data()), "Alice");
    for (size_t i = 5; i < 128; ++i) ASSERT_EQ(destination[i], '\0') << i;
    // Beyond the smaller length nothing is written.
    for (size_t i = 128; i < 256; ++i) ASSERT_EQ(destination[i], '\xEE') << i;
}

TEST(Utf8ToAnsi, CopiesAFullFieldAndLeavesTheBufferTailAlone) {
    const std::vector<char> source(128, 'N');
    // The source has no zero byte and the copy adds none, so the string ends only because the
    // buffer was zeroed beforehand.
    std::vector<char> destination(256, '\0');
    Utf8ToAnsi(source.data(), 128, destination.data(), 256);
    EXPECT_EQ(std::string(destination.data()), std::string(128, 'N'));
    EXPECT_EQ(destination[128], '\0');
}

TEST(Utf8ToAnsi, NeverWritesPastTheDestination) {
    const std::vector<char> source(64, 'S');
    const auto destination = copied(source, 64, 16, 32);
    // The length is given because 16 copied bytes fill the destination with no room for a
    // terminator.
    EXPECT_EQ(std::string(destination.data(), 16), std::string(16, 'S'));
    for (size_t i = 16; i < 32; ++i) ASSERT_EQ(destination[i], '\xEE') << i;
}

TEST(Utf8ToAnsi, KeepsUtf8BytesUnchanged) {
    std::vector<char> source(16, '\0');
    memcpy(source.data(), "\xE5\xBC\xA0\xE4\xB8\x89", 6);  // two CJK characters
    const auto destination = copied(source, 16, 32, 32);
    EXPECT_EQ(std::string(destination.data()), "\xE5\xBC\xA0\xE4\xB8\x89");
}

TEST(Utf8ToAnsi, IgnoresNullPointers) {
    char destination[4] = {'a', 'b', 'c', '\0'};
    Utf8ToAnsi(nullptr, 4, destination, 4);
    EXPECT_STREQ(destination, "abc");
    // Passes by returning: there is no destination to compare.
    Utf8ToAnsi("abc", 4, nullptr, 4);
}

}  // namespace
