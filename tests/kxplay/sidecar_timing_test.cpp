// The rule that tells a sidecar numbered for another video: its stamps' rate against the video's
// (23.976 is not 24; milliseconds' rounding and the 16-bit wrap are no disagreement), a frame
// reported twice, frames past the video's end beyond the analyser's lead.
#include "sidecar_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// Frames first .. first+count-1 every `step`, stamped at `rate` from `startMs`.
SidecarTiming stamped(double rate, int count, int step = 1, int64_t first = 0,
                      double startMs = 0) {
    SidecarTiming t;
    t.numbering = "by its frame numbers";
    for (int i = 0; i < count; ++i) {
        const int64_t frame = first + static_cast<int64_t>(i) * step;
        const auto ms = static_cast<int64_t>(std::llround(startMs + frame * 1000.0 / rate));
        t.stamps.push_back({frame, static_cast<uint32_t>(ms & 0xFFFF)});
    }
    t.lastFrame = t.stamps.empty() ? -1 : t.stamps.back().frame;
    return t;
}

struct TimingCase {
    const char* name;
    SidecarTiming timing;
    double fps;
    VideoLength video;
    const char* says;  // a piece of the disagreement; null when the file fits
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class SidecarTimingRule : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SidecarTimingRule, TellsWhetherTheFramesFit) {
    const TimingCase& c = GetParam();
    const std::string why = frameDisagreement(c.timing, c.fps, c.video, 3);
    if (c.says == nullptr)
        EXPECT_EQ(why, "");
    else
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
}

SidecarTiming repeatedAt(int64_t frame) {
    SidecarTiming t = stamped(25, 10);
    t.repeated = frame;
    return t;
}

SidecarTiming withoutStamps(int64_t lastFrame) {
    SidecarTiming t;
    t.lastFrame = lastFrame;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SidecarTimingRule,
    ::testing::Values(
        TimingCase{"same_rate", stamped(2997.0 / 125, 270), 2997.0 / 125, {270}, nullptr},
        TimingCase{"ntsc_film_against_24", stamped(24, 2000), 24000.0 / 1001, {2000},
                   "its times give 24.000 fps"},
        TimingCase{"pal_against_film", stamped(25, 100), 23.976, {100}, "25.000 fps"},
        TimingCase{"every_fifth_frame", stamped(25, 40, 5), 25, {200}, nullptr},
        // From 60 s on, across the 16-bit millisecond wrap.
        TimingCase{"across_the_wrap", stamped(30, 300, 1, 1800), 30, {2100}, nullptr},
        TimingCase{"sparse_past_the_wrap", stamped(25, 5, 1000), 25, {5000}, nullptr},
        TimingCase{"stamps_standing_still", stamped(1e12, 10), 25, {10}, "stand still"},
        TimingCase{"a_frame_twice", repeatedAt(4), 25, {10}, "frame 4"},
        TimingCase{"within_the_lead", withoutStamps(102), 25, {100}, nullptr},
        TimingCase{"past_the_lead", withoutStamps(103), 25, {100}, "up to 103, the video has 100"},
        TimingCase{"length_unknown", withoutStamps(5000), 25, {-1}, nullptr},
        // mpv's estimate of 199 for a file of 200 frames.
        TimingCase{"an_estimate_short", withoutStamps(202), 25, {199, true}, nullptr},
        TimingCase{"past_the_estimate", withoutStamps(239), 25, {199, true},
                   "up to 239, the video has about 199"}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace
