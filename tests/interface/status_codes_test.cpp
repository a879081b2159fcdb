/*
 * Pins down the integer results of the KX_ calls by the state of the port they are given. A table
 * of calls is run on an open port, on one that is not open, and once more after closing; further
 * tests cover calls without a result, the port numbers KX_Open accepts, and what a reopened port
 * remembers. Port state lives in the library and is keyed by number, so the tests share port 41.
 * Each one has to close what it opened, because a second KX_Open of an open port returns 0 and
 * would fail the next test's ASSERT.
 */
#include "kestrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 41;
constexpr int kClosedPort = 42;

struct StatusCase {
    std::string name;
    std::function<int(int port)> call;
    // Success is not the same number for each call: KX_Reset gives 1 here, most others 0.
    int open;    // result on an open port
    // Checked twice, on a port left closed and on the test port after its KX_Close.
    int closed;  // result on a port that is not open
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

const std::vector<StatusCase>& statusCases() {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<StatusCase> cases = {
        {"InputCommonData_99", [](int p) { return KX_InputCommonData(p, 99, nullptr, 0, 1); }, 0, -1},
        {"InputCommonData_101", [](int p) { return KX_InputCommonData(p, 101, nullptr, 0, 1); }, 0, -1},
        {"InputCommonData_other", [](int p) { return KX_InputCommonData(p, 7, nullptr, 0, 1); }, 0, -1},
        {"InputCommonData_bad_length", [](int p) {
             // Even 33 zero bytes of type 99 are expected to give 0, so this result does not tell
             // the host whether the data was used.
             unsigned char bytes[33] = {};
             return KX_InputCommonData(p, 99, bytes, 33, 1);
         }, 0, -1},
        {"Draw", [](int p) { return KX_Draw(p, nullptr, 0, 0); }, 0, -1},
        {"SetEnable", [](int p) { return KX_SetEnable(p, 99, 1); }, 0, -1},
        {"SetEnable_unknown_type", [](int p) { return KX_SetEnable(p, 100, 1); }, 0, -1},
        {"SetEnableEx_face", [](int p) { return KX_SetEnableEx(p, 99, 48, 1); }, 0, -1},
        {"SetEnableEx_unknown_class", [](int p) { return KX_SetEnableEx(p, 99, 65, 1); }, -1, -1},
        {"SetEnableEx_motion_any_class", [](int p) { return KX_SetEnableEx(p, 101, 0, 0); }, 0, -1},
        {"SetShapeLineType", [](int p) { return KX_SetShapeLineType(p, 99, 0); }, 0, -1},
        {"SetShapeLineWidth", [](int p) { return KX_SetShapeLineWidth(p, 101, 5); }, 0, -1},
        {"SetLifeCount", [](int p) { return KX_SetLifeCount(p, 99, 10); }, 0, -1},
        {"SetPen", [](int p) { return KX_SetPen(p, 99, 0, 2, __KX_COLOR{1, 0, 0}); }, 0, -1},
        {"Reset_99", [](int p) { return KX_Reset(p, 99); }, 1, -1},
        {"Reset_101", [](int p) { return KX_Reset(p, 101); }, 1, -1},
        {"Reset_other", [](int p) { return KX_Reset(p, 5); }, 1, -1},
        {"GetLastError", [](int p) { return KX_GetLastError(p); }, 0, -1},
        {"Refresh", [](int p) { return KX_Refresh(p, 0); }, 0, -1},
        {"Ioctl", [](int p) { return KX_Ioctl(p, 3, nullptr, 0); }, 0, -1},
        {"SetTime", [](int p) { return KX_SetTime(p, 123, 0); }, 0, -1},
        {"Close", [](int p) { return KX_Close(p); }, 0, 0},
    };
    return cases;
}

class StatusCodes : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusCodes, OnOpenAndClosedPorts) {
    const StatusCase& c = GetParam();
    // Closing a port that is not open gives 0 and changes nothing the test relies on, so this
    // holds whatever ran before.
    KX_Close(kClosedPort);
    ASSERT_EQ(KX_Open(kPort), 1);
    EXPECT_EQ(c.call(kPort), c.open);
    EXPECT_EQ(c.call(kClosedPort), c.closed);
    // The "Close" entry has already closed the port by now; the second close is harmless.
    KX_Close(kPort);
    EXPECT_EQ(c.call(kPort), c.closed) << "after KX_Close";
}

// GoogleTest requires these names to be unique and made of letters, digits and underscores, which
// limits what a new table entry may be called.
INSTANTIATE_TEST_SUITE_P(Exported, StatusCodes, ::testing::ValuesIn(statusCases()),
                         [](const auto& info) { return info.param.name; });

TEST(StatusCodes, FunctionsWithoutResultReturnOnAnyPort) {
    KX_Clean(kClosedPort, 0);
    KX_Idle(kClosedPort);
    KX_SetShowType(kClosedPort, 1);
    KX_SetFrameNum(kClosedPort, 1);
    ASSERT_EQ(KX_Open(kPort), 1);
    KX_Clean(kPort, 0);
    KX_Idle(kPort);
    KX_SetShowType(kPort, 1);
    KX_SetFrameNum(kPort, 1);
    KX_Cleanup();
    // A closed port would answer -1, so 0 shows the port outlived KX_Cleanup and still needs its
    // own KX_Close.
    EXPECT_EQ(KX_GetLastError(kPort), 0) << "KX_Cleanup closes nothing";
    KX_Close(kPort);
}

TEST(StatusCodes, StartupIsOptionalAndAlwaysZero) {
    EXPECT_EQ(KX_Startup(), 0);
    EXPECT_EQ(KX_Startup(), 0);
}

struct OpenCase {
    int port;
    // What KX_Open returns: 1 when the port was opened, 0 when it was refused.
    int expected;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << "port " << c.port; }

class OpenPorts : public ::testing::TestWithParam<OpenCase> {};

// KX_GetLastError serves as the probe for an open port, 0 if open and -1 if not. Port 512 gives 1,
// then 0 for the second open, and probes as 0 until closed; port 513 gives 0 and probes as -1
// throughout.
TEST_P(OpenPorts, AcceptsUpTo512WithNoLowerBound) {
    const OpenCase c = GetParam();
    EXPECT_EQ(KX_Open(c.port), c.expected);
    if (c.expected == 1) {
        EXPECT_EQ(KX_Open(c.port), 0) << "a second open of an open port is refused";
        EXPECT_EQ(KX_GetLastError(c.port), 0);
    } else {
        EXPECT_EQ(KX_GetLastError(c.port), -1);
    }
    KX_Close(c.port);
    EXPECT_EQ(KX_GetLastError(c.port), -1);
}

// 512 and 513 sit on either side of the upper limit, while 0, -7 and INT_MIN show that low numbers
// are accepted.
INSTANTIATE_TEST_SUITE_P(Ports, OpenPorts,
                         ::testing::Values(OpenCase{512, 1}, OpenCase{513, 0}, OpenCase{-7, 1},
                                           OpenCase{0, 1}, OpenCase{INT_MIN, 1},
                                           OpenCase{INT_MAX, 0}));

// Nothing of a closed port's options or objects comes back with the next port of its number.
TEST(OpenPorts, ReopenAfterCloseGivesFreshDefaults) {
    ASSERT_EQ(KX_Open(kPort), 1);
    // The numbers 40, 250 and 9 all differ from the defaults expected after reopening (160, 100
    // and 0), so a leftover setting would show.
    KX_LABEL_STYLE style{sizeof style, KX_LABEL_PLATE, 40, {}, 250, 9};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style), 0);
    KX_VIDEO_RECT rect{sizeof rect, KX_VIDEO_CLIP, 10, 20, 300, 200};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    KX_TRACKING tracking{sizeof tracking, KX_TRACK_INTERPOLATE, 90};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking), 0);
    RV_KX_OBJECT_BODY body{};
    RV_KX_INTL_OBJECT object{};
    object.byClassID = INTL_CLASS_BODY;
    object.nObjectID = 5;
    object.nFrameNo = 10;
    object.pObject = &body;
    ASSERT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, &object, sizeof object, 10), 0);
    // Drawn without a context, the selection still counts what the store holds.
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_Draw_PTS(kPort, nullptr, 0, 0, 10);
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats), 0);
    // Proves the object was really stored; without this, the count of 0 after reopening would mean
    // nothing.
    ASSERT_EQ(stats.objectsHeld, 1u);
    KX_Close(kPort);

    EXPECT_EQ(KX_Open(kPort), 1);
    // Cleared before the GET, so the 160 and 100 below must come from the library and not from the
    // earlier SET record.
    style = KX_LABEL_STYLE{sizeof style, 0, 0, {}, 0, 0};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style), 0);
    EXPECT_EQ(style.flags, 0u);
    EXPECT_EQ(style.plateAlpha, 160);
    EXPECT_EQ(style.textScale, 100);
    EXPECT_EQ(style.minTextPixels, 0);
    // Prefilled with ones so that a zero width and height can only have been written by the GET.
    rect = KX_VIDEO_RECT{sizeof rect, 0, 1, 1, 1, 1};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_VIDEO_RECT, &rect, sizeof rect), 0);
    EXPECT_EQ(rect.flags, 0u);
    EXPECT_EQ(rect.width, 0);
    EXPECT_EQ(rect.height, 0);
    tracking = KX_TRACKING{sizeof tracking, 0, 0};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_TRACKING, &tracking, sizeof tracking), 0);
    EXPECT_EQ(tracking.flags, 0u);
    EXPECT_EQ(tracking.maxGapPts, 0u);
    // Repeats the enable and draw from before the close, leaving the lost object as the reason for
    // the count to drop from 1 to 0.
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_Draw_PTS(kPort, nullptr, 0, 0, 10);
    stats = KX_FRAME_STATS{};
    stats.size = sizeof stats;
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats), 0);
    EXPECT_EQ(stats.objectsHeld, 0u);
    KX_Close(kPort);
}

}  // namespace
