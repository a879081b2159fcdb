// What KX_IOCTL_SET_TRACKING and KX_IOCTL_GET_TRACKING return, and what the port holds after.
#include "kestrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

constexpr int kPort = 43;
constexpr int kClosedPort = 44;
constexpr uint32_t kFill = 0xA5A5A5A5u;
constexpr uint32_t kKnownFlags = KX_TRACK_INTERPOLATE | KX_TRACK_COMPLETE_REPORTS;

// A host's buffer: a record of `size` bytes, or a longer future one, followed by bytes the
// library must not touch.
struct Buffer {
    uint32_t words[8];
    explicit Buffer(uint32_t size, uint32_t flags = kFill, uint32_t gap = kFill) {
        for (uint32_t& w : words) w = kFill;
        words[0] = size;
        words[1] = flags;
        words[2] = gap;
    }
};

KX_TRACKING readBack(int port) {
    KX_TRACKING t{sizeof(KX_TRACKING), kFill, kFill};
    EXPECT_EQ(KX_Ioctl(port, KX_IOCTL_GET_TRACKING, &t, sizeof t), 0);
    return t;
}

void setTracking(int port, uint32_t flags, uint32_t gap) {
    KX_TRACKING t{sizeof(KX_TRACKING), flags, gap};
    ASSERT_EQ(KX_Ioctl(port, KX_IOCTL_SET_TRACKING, &t, sizeof t), 0);
}

struct IoctlCase {
    const char* name;
    int command;
    bool nullData;
    uint32_t size;  // the record's size field
    int length;
    uint32_t flags, gap;  // what a SET passes
    int expected;
};

void PrintTo(const IoctlCase& c, std::ostream* os) { *os << c.name; }

class TrackingIoctl : public ::testing::TestWithParam<IoctlCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(KX_Open(kPort), 1);
        setTracking(kPort, KX_TRACK_INTERPOLATE, 40);
    }
    void TearDown() override { KX_Close(kPort); }
};

// A SET that is refused leaves the setting as it was; one that is applied keeps the known flag
// bits only, and the gap as given. Only the first version's fields are ever read or written.
TEST_P(TrackingIoctl, ReturnsAndLeaves) {
    const IoctlCase& c = GetParam();
    const bool set = c.command == KX_IOCTL_SET_TRACKING;
    Buffer buffer(c.size, c.flags, c.gap);
    const Buffer before = buffer;
    EXPECT_EQ(KX_Ioctl(kPort, c.command, c.nullData ? nullptr : buffer.words, c.length),
              c.expected);

    const KX_TRACKING now = readBack(kPort);
    const bool applied = set && c.expected == 0;
    EXPECT_EQ(now.flags, applied ? (c.flags & kKnownFlags) : KX_TRACK_INTERPOLATE);
    EXPECT_EQ(now.maxGapPts, applied ? c.gap : 40u);

    Buffer expected = before;
    if (!set && c.expected == 0) {
        // As every GET: the size says how much was written, the first version here.
        expected.words[0] = sizeof(KX_TRACKING);
        expected.words[1] = KX_TRACK_INTERPOLATE;
        expected.words[2] = 40;
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer.words[i], expected.words[i]) << "word " << i;
}

constexpr int kSet = KX_IOCTL_SET_TRACKING;
constexpr int kGet = KX_IOCTL_GET_TRACKING;

const IoctlCase kIoctlCases[] = {
    {"Set", kSet, false, 12, 12, 0, 7, 0},
    {"SetInterpolate", kSet, false, 12, 12, KX_TRACK_INTERPOLATE, 0, 0},
    {"SetUnknownFlagsIgnored", kSet, false, 12, 12, 0xFFFFFFFFu, 90, 0},
    {"SetUnknownFlagsAlone", kSet, false, 12, 12, 0xFFFFFFFEu, 90, 0},
    {"SetLargestGap", kSet, false, 12, 12, 1, 0xFFFFFFFFu, 0},
    {"SetGrowingSize", kSet, false, 16, 16, 0, 9, 0},
    {"SetGrowingSizeLongerLength", kSet, false, 16, 32, 0, 9, 0},
    {"SetNullData", kSet, true, 12, 12, 0, 9, -2},
    {"SetLengthBelowSize", kSet, false, 12, 11, 0, 9, -2},
    {"SetLengthBelowGrowingSize", kSet, false, 16, 12, 0, 9, -2},
    {"SetLengthTooShortForTheSize", kSet, false, 12, 3, 0, 9, -2},
    {"SetLengthZero", kSet, false, 12, 0, 0, 9, -2},
    {"SetLengthNegative", kSet, false, 12, -1, 0, 9, -2},
    {"SetSizeBelowFirstVersion", kSet, false, 11, 12, 0, 9, -2},
    {"SetSizeZero", kSet, false, 0, 12, 0, 9, -2},
    {"Get", kGet, false, 12, 12, 0, 0, 0},
    {"GetGrowingSize", kGet, false, 16, 16, 0, 0, 0},
    {"GetNullData", kGet, true, 12, 12, 0, 0, -2},
    {"GetLengthBelowSize", kGet, false, 12, 11, 0, 0, -2},
    {"GetLengthBelowGrowingSize", kGet, false, 32, 16, 0, 0, -2},
    {"GetSizeBelowFirstVersion", kGet, false, 8, 12, 0, 0, -2},
};

INSTANTIATE_TEST_SUITE_P(Table, TrackingIoctl, ::testing::ValuesIn(kIoctlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackingIoctlPorts, NotOpenGivesMinusOneAndOpenStartsOff) {
    KX_Close(kClosedPort);
    KX_TRACKING t{sizeof t, KX_TRACK_INTERPOLATE, 5};
    EXPECT_EQ(KX_Ioctl(kClosedPort, KX_IOCTL_SET_TRACKING, &t, sizeof t), -1);
    EXPECT_EQ(KX_Ioctl(kClosedPort, KX_IOCTL_GET_TRACKING, &t, sizeof t), -1);
    EXPECT_EQ(KX_Ioctl(kClosedPort, KX_IOCTL_GET_TRACKING, nullptr, 0), -1);

    ASSERT_EQ(KX_Open(kClosedPort), 1);
    KX_TRACKING fresh = readBack(kClosedPort);
    EXPECT_EQ(fresh.flags, 0u);
    EXPECT_EQ(fresh.maxGapPts, 0u);
    setTracking(kClosedPort, KX_TRACK_INTERPOLATE, 5);
    KX_Close(kClosedPort);
    ASSERT_EQ(KX_Open(kClosedPort), 1);
    fresh = readBack(kClosedPort);
    EXPECT_EQ(fresh.flags, 0u) << "a reopened port starts off again";
    EXPECT_EQ(fresh.maxGapPts, 0u);
    KX_Close(kClosedPort);
}

// A host's record need not be aligned.
TEST(TrackingIoctlPorts, RecordAtAnOddAddress) {
    ASSERT_EQ(KX_Open(kPort), 1);
    unsigned char bytes[1 + sizeof(KX_TRACKING)] = {};
    const KX_TRACKING t{sizeof t, KX_TRACK_INTERPOLATE, 77};
    std::memcpy(bytes + 1, &t, sizeof t);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_TRACKING, bytes + 1, sizeof t), 0);
    std::memset(bytes + 5, 0, 8);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_TRACKING, bytes + 1, sizeof t), 0);
    KX_TRACKING back{};
    std::memcpy(&back, bytes + 1, sizeof back);
    EXPECT_EQ(back.flags, KX_TRACK_INTERPOLATE);
    EXPECT_EQ(back.maxGapPts, 77u);
    KX_Close(kPort);
}

// Other commands still do nothing and return 0, whatever they are given.
TEST(TrackingIoctlPorts, NeighbouringCommandsAreNotTracking) {
    ASSERT_EQ(KX_Open(kPort), 1);
    setTracking(kPort, KX_TRACK_INTERPOLATE, 40);
    KX_TRACKING t{sizeof t, 0, 0};
    // Outside the library's range a command does nothing; inside it, one this library does not
    // know says so.
    const struct {
        int command;
        int result;
    } neighbours[] = {{0, 0}, {KX_IOCTL_GET_TRACKING + 0x100, -3},
                      {KX_IOCTL_SET_TRACKING + 0x01000000, 0}};
    for (const auto& n : neighbours) {
        EXPECT_EQ(KX_Ioctl(kPort, n.command, &t, sizeof t), n.result) << n.command;
        EXPECT_EQ(KX_Ioctl(kPort, n.command, nullptr, 0), n.result) << n.command;
    }
    EXPECT_EQ(readBack(kPort).flags, KX_TRACK_INTERPOLATE);
    EXPECT_EQ(readBack(kPort).maxGapPts, 40u);
    KX_Close(kPort);
}

}  // namespace
