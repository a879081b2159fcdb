#include "timeline/frame_match.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct WindowCase {
    uint32_t frameNo;
    uint32_t drawnFrame;
    uint32_t window;
    bool within;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) {
    return out << c.frameNo << " vs " << c.drawnFrame << " window " << c.window;
}

class FrameWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(FrameWindow, PlainAbsoluteDifference) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(withinFrameWindow(c.frameNo, c.drawnFrame, c.window), c.within);
}

const WindowCase kFrameWindowCases[] = {
    WindowCase{1000, 1000, 250, true},
    WindowCase{1000, 750, 250, true},
    WindowCase{1000, 1250, 250, true},
    WindowCase{1000, 749, 250, false},
    WindowCase{1000, 1251, 250, false},
    WindowCase{500, 600, 100, true},
    WindowCase{500, 601, 100, false},
    // No wrap-around: the ends of the 32-bit range lie far apart.
    WindowCase{4294967295u, 0, 250, false},
    WindowCase{0, 4294967295u, 250, false},
    WindowCase{0, 0, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Table, FrameWindow, ::testing::ValuesIn(kFrameWindowCases));

struct PtsCase {
    uint32_t pts;
    uint32_t drawnPts;
    uint32_t tolerance;
    uint32_t distance;
};

std::ostream& operator<<(std::ostream& out, const PtsCase& c) {
    return out << c.pts << " vs " << c.drawnPts << " tolerance " << c.tolerance;
}

class PtsDistance : public ::testing::TestWithParam<PtsCase> {};

TEST_P(PtsDistance, ShorterWayAroundTheCircle) {
    const PtsCase& c = GetParam();
    EXPECT_EQ(wrappedPtsDistance(c.pts, c.drawnPts, c.tolerance), c.distance);
}

const PtsCase kPtsDistanceCases[] = {
    PtsCase{900, 900, 250, 0},
    PtsCase{905, 900, 250, 5},
    PtsCase{895, 900, 250, 5},
    PtsCase{1150, 900, 250, 250},
    PtsCase{1151, 900, 250, kNoDistance},
    PtsCase{649, 900, 250, kNoDistance},
    PtsCase{65530, 4, 250, 10},           // the record has not wrapped yet, the drawn PTS has
    PtsCase{65000, 4, 250, kNoDistance},  // 540 around the wrap
    PtsCase{3, 65533, 250, 6},            // the record has wrapped, the drawn PTS not yet
    PtsCase{65535, 0, 0, kNoDistance},
    PtsCase{65535, 0, 1, 1},
    PtsCase{500, 1400, 1000, 900},
    PtsCase{0, 65535, 1000, 1},
    // Stamps beyond 16 bits never match by a wrap that would leave them further apart than allowed.
    PtsCase{70000, 10, 250, kNoDistance},
    PtsCase{10, 70000, 250, kNoDistance},
    PtsCase{4294967295u, 0, 250, kNoDistance},
    // Near the top of the 32-bit range as anywhere else: one period apart is the same place, 1000
    // apart is no match.
    PtsCase{4294901759u, 4294967295u, 250, 0},
    PtsCase{4294967295u, 4294901759u, 250, 0},
    PtsCase{4294902760u, 4294901760u, 250, kNoDistance},
    PtsCase{4294901760u, 4294902760u, 250, kNoDistance},
};

INSTANTIATE_TEST_SUITE_P(Table, PtsDistance, ::testing::ValuesIn(kPtsDistanceCases));

}  // namespace
