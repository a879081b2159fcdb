#include "pts_clock.h"

#include <gtest/gtest.h>

namespace {

struct StampCase {
    uint32_t rate;
    double startTime;
    double fps;
    int64_t frame;
    uint32_t stamp;
};

class PtsClockStamps : public ::testing::TestWithParam<StampCase> {};

// The analyser's stamp of a frame by number is the player's stamp of that frame's time.
TEST_P(PtsClockStamps, FrameStampIsThePresentationTimeInTicksModulo65536) {
    const StampCase& c = GetParam();
    const PtsClock clock(c.rate, c.startTime, c.fps);
    EXPECT_EQ(clock.frameStamp(c.frame), c.stamp);
    EXPECT_EQ(clock.stamp(c.startTime + static_cast<double>(c.frame) / c.fps), c.stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, PtsClockStamps,
    ::testing::Values(StampCase{1000, 0.0, 25, 0, 0}, StampCase{1000, 0.0, 25, 1638, 65520},
                      StampCase{1000, 0.0, 25, 1639, 24},  // 65560 wrapped
                      StampCase{90000, 0.0, 25, 18, 64800}, StampCase{90000, 0.0, 25, 19, 2864},
                      StampCase{90000, 0.0, 25, 91, 65456},
                      // 29.97 fps: 3003 ticks a frame, exactly, though the seconds are not.
                      StampCase{90000, 0.0, 30000.0 / 1001, 7, 21021},
                      StampCase{1000, 1.4, 25, 2, 1480},
                      // A negative start (B-frames before the first shown frame) wraps backwards.
                      StampCase{1000, -0.08, 25, 0, 65456}));

}  // namespace
