// The ONVIF reader's pure parts: ActiveCells bitmaps and frame times.

#include "cell_bitmap.h"
#include "utc_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The first byte of a run, read as signed, tells its kind: n from 0 to 127 means n + 1 literal
// bytes follow, -1 to -127 means the next byte is repeated 1 - n times. So 0xFD is -3 and gives
// four copies; 0x81 is -127 and gives 128, of which the limit keeps five.
TEST(FeedCellBitmap, PackBitsRunsAsTheFormatHasThem) {
    struct Case {
        const char* what;
        Bytes packed;
        size_t limit;
        bool ok;
        Bytes unpacked;
    } cases[] = {
        {"literal of three", {0x02, 0xAA, 0xBB, 0xCC}, 100, true, {0xAA, 0xBB, 0xCC}},
        {"repeat of four", {0xFD, 0x0F}, 100, true, {0x0F, 0x0F, 0x0F, 0x0F}},
        {"-128 is no run", {0x80, 0x00, 0x11}, 100, true, {0x11}},
        {"literal then repeat", {0x00, 0x01, 0xFF, 0x02}, 100, true, {0x01, 0x02, 0x02}},
        {"cut at the limit", {0x81, 0xFF}, 5, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"literal past the input", {0x05, 0x01}, 100, false, {}},
        {"repeat without its byte", {0xFE}, 100, false, {}},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(kxfeed::unpackBits(c.packed, c.limit, out), c.ok) << c.what;
        // What a failed call leaves in out is not part of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(out, c.unpacked) << c.what;
        }
    }
}

// "AGE=" is the values 0, 6 and 4, six bits each, which make 0x00 0x61. Whitespace is skipped and
// missing padding accepted, but a lone character holds only six bits, too few for a byte.
TEST(FeedCellBitmap, Base64AsActiveCellsCarryIt) {
    struct Case {
        std::string text;
        bool ok;
        Bytes bytes;
    } cases[] = {
        {"AGE=", true, {0x00, 0x61}},
        {" A G\nE = ", true, {0x00, 0x61}},
        {"/w==", true, {0xFF}},
        {"AGE", true, {0x00, 0x61}},
        {"A", false, {}},
        {"AG=E", false, {}},
        {"AG*E", false, {}},
        {"AA===", false, {}},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(kxfeed::decodeBase64(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

// Bits from the most significant down, row after row; cells past the bitmap are still.
TEST(FeedCellBitmap, BitsFillRowsFromTheTopLeft) {
    // 0x61 is 01100001, so the rows are 0110 and 0001. In the 3 by 3 grid, rows do not start on a
    // new byte, and the ninth cell has no bit left.
    EXPECT_EQ(kxfeed::cellsOfBitmap({0x61}, 2, 4), (Bytes{0, 1, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(kxfeed::cellsOfBitmap({0xFF}, 3, 3), (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

// An offset is subtracted to reach UTC: 14:00 at +02:00 and 11:30 at -00:30 are both 12:00. A time
// without a zone counts as UTC.
TEST(FeedUtcTime, FrameTimesToSecondsSince1970) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2024-05-01T12:00:00.040Z", true, 1714564800.04},
        {"2024-05-01T14:00:00+02:00", true, 1714564800},
        {"2024-05-01T11:30:00-00:30", true, 1714564800},
        {"2024-02-29T00:00:00", true, 1709164800},
        {"1969-12-31T23:59:59Z", true, -1},
        {"2024-05-01 12:00:00Z", false, 0},
        {"2024-13-01T12:00:00Z", false, 0},
        {"2024-05-01T12:00:00.Z", false, 0},
        {"2024-05-01T12:00:00Zjunk", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        double seconds = 0;
        EXPECT_EQ(kxfeed::parseUtcTime(c.text, seconds), c.ok) << c.text;
        if (c.ok) {
            // Near 1.7e9 neighbouring doubles are about 2.4e-7 apart, so the fraction .04 cannot
            // be compared exactly.
            EXPECT_NEAR(seconds, c.seconds, 1e-6) << c.text;
        }
    }
}

}  // namespace
