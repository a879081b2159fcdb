// KX_IOCTL_SET_VIDEO_RECT and GET: what is refused, what is stored and read back.
#include "kestrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

constexpr int kPort = 45;
// Not opened by any test here, so calls on it show the -1 result.
constexpr int kClosedPort = 46;

// Fills the record with 0x7F first, so a field the GET failed to write stands out instead of
// passing as zero. The size is set after the fill because the GET checks it.
KX_VIDEO_RECT readRect(int port) {
    KX_VIDEO_RECT rect;
    std::memset(&rect, 0x7F, sizeof rect);
    rect.size = sizeof rect;
    EXPECT_EQ(KX_Ioctl(port, KX_IOCTL_GET_VIDEO_RECT, &rect, sizeof rect), 0);
    return rect;
}

struct SetCase {
    const char* name;
    KX_VIDEO_RECT set;
    int status;
    // The whole record expected from a GET after the SET, whether that SET was applied or refused.
    KX_VIDEO_RECT readBack;  // size as GET writes it
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

constexpr uint32_t kSize = sizeof(KX_VIDEO_RECT);
// The flag bits that survive a SET; 0xFFFFFFFF reads back as just these two.
constexpr uint32_t kBothFlags = KX_VIDEO_CLIP | KX_VIDEO_OWN_PROJECTION;

class VideoRectIoctl : public testing::TestWithParam<SetCase> {
protected:
    // A newly opened port for each case means a refused SET must read back as the all-zero
    // default.
    void SetUp() override { ASSERT_EQ(KX_Open(kPort), 1); }
    void TearDown() override { KX_Close(kPort); }
};

TEST_P(VideoRectIoctl, SetChecksTheRectangleAndGetReadsItBack) {
    KX_VIDEO_RECT set = GetParam().set;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &set, sizeof set), GetParam().status);
    const KX_VIDEO_RECT read = readRect(kPort);
    // Compares all 24 bytes at once, so the size written by the GET is checked along with the
    // rectangle.
    EXPECT_EQ(0, std::memcmp(&read, &GetParam().readBack, sizeof read))
        << read.flags << " " << read.x << "," << read.y << " " << read.width << "x" << read.height;
}

// Negative widths and heights are refused with -2, but negative positions and rectangles larger
// than the area are stored unchanged. NegativeHeight passes a clip flag and 5,5, yet reads back as
// zeros: a refused record is not applied in part.
INSTANTIATE_TEST_SUITE_P(
    Records, VideoRectIoctl,
    testing::Values(
        SetCase{"WholeArea", {kSize, 0, 0, 0, 0, 0}, 0, {kSize, 0, 0, 0, 0, 0}},
        SetCase{"Pillarbox", {kSize, KX_VIDEO_CLIP, 80, 0, 480, 360}, 0,
                {kSize, KX_VIDEO_CLIP, 80, 0, 480, 360}},
        SetCase{"PartlyOutside", {kSize, 0, -100, -50, 4000, 3000}, 0,
                {kSize, 0, -100, -50, 4000, 3000}},
        SetCase{"OwnProjectionOverTheWholeArea", {kSize, KX_VIDEO_OWN_PROJECTION, 0, 0, 0, 0}, 0,
                {kSize, KX_VIDEO_OWN_PROJECTION, 0, 0, 0, 0}},
        SetCase{"UnknownFlagsReadBackAsZero", {kSize, 0xFFFFFFFFu, 1, 2, 3, 4}, 0,
                {kSize, kBothFlags, 1, 2, 3, 4}},
        SetCase{"NegativeWidth", {kSize, 0, 0, 0, -1, 100}, -2, {kSize, 0, 0, 0, 0, 0}},
        SetCase{"NegativeHeight", {kSize, KX_VIDEO_CLIP, 5, 5, 100, -100}, -2,
                {kSize, 0, 0, 0, 0, 0}},
        SetCase{"SizeBelowTheFirstVersion", {kSize - 1, 0, 1, 2, 3, 4}, -2, {kSize, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoRectIoctlRecords, NullShortAndClosedPortsAreRefused) {
    ASSERT_EQ(KX_Open(kPort), 1);
    KX_VIDEO_RECT rect{kSize, 0, 1, 2, 3, 4};
    for (int command : {KX_IOCTL_SET_VIDEO_RECT, KX_IOCTL_GET_VIDEO_RECT}) {
        EXPECT_EQ(KX_Ioctl(kPort, command, nullptr, sizeof rect), -2);
        // The record says 24 bytes but the length says 23, so it is refused before any field
        // counts.
        EXPECT_EQ(KX_Ioctl(kPort, command, &rect, sizeof rect - 1), -2);
        // The same valid record gets -1 here, which separates a port that is not open from a bad
        // record's -2.
        EXPECT_EQ(KX_Ioctl(kClosedPort, command, &rect, sizeof rect), -1);
    }
    KX_Close(kPort);
}

// A host built against a longer record of a newer library: its first 24 bytes count, and GET
// writes no more than them.
TEST(VideoRectIoctlRecords, AGrownRecordIsReadAndWrittenUpToWhatIsKnown) {
    ASSERT_EQ(KX_Open(kPort), 1);
    unsigned char buffer[40];
    std::memset(buffer, 0xAB, sizeof buffer);
    // The size field claims all 40 bytes, matching the length passed, although just the first 24
    // hold known fields.
    KX_VIDEO_RECT rect{sizeof buffer, KX_VIDEO_CLIP, 7, 8, 9, 10};
    std::memcpy(buffer, &rect, sizeof rect);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, buffer, sizeof buffer), 0);
    // Wipes everything after the 4-byte size, so the 7 and 10 checked below must come from the
    // GET. The size stays at 40 for the library to check.
    std::memset(buffer + 4, 0xAB, sizeof buffer - 4);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_VIDEO_RECT, buffer, sizeof buffer), 0);
    KX_VIDEO_RECT read;
    std::memcpy(&read, buffer, sizeof read);
    // The GET replaces the 40 with 24, telling the host how much was filled in.
    EXPECT_EQ(read.size, kSize);
    EXPECT_EQ(read.x, 7);
    EXPECT_EQ(read.height, 10);
    // Bytes 24 to 39 must still hold the fill.
    for (size_t i = sizeof read; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xAB) << i;
    KX_Close(kPort);
}

TEST(VideoRectIoctlRecords, ANewPortShowsTheWholeArea) {
    ASSERT_EQ(KX_Open(kPort), 1);
    KX_VIDEO_RECT rect{kSize, KX_VIDEO_CLIP, 1, 2, 3, 4};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    KX_Close(kPort);
    ASSERT_EQ(KX_Open(kPort), 1);
    const KX_VIDEO_RECT read = readRect(kPort);
    // Zero width and height stand for the whole area, the state before any SET.
    const KX_VIDEO_RECT whole{kSize, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&read, &whole, sizeof read));
    KX_Close(kPort);
}

}  // namespace
