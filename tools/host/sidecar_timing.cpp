#include "sidecar_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Frame rates closer than this are one rate (23.976 and 24 are not).
constexpr double kRateTolerance = 0.0005;
// Stamps of frames further apart than half the 16-bit circle cannot be told apart from a wrap.
constexpr double kUnwrapLimitMs = 32768;

// The rate the stamps give, from the stamp steps between neighbouring frames where they cannot
// have wrapped. Steps add up along a run of such frames, so each run's ends carry its whole
// rounding to milliseconds. Empty when the rate fits.
std::string rateDisagreement(const std::vector<StampedFrame>& stamps, double fps) {
    double frames = 0, milliseconds = 0, roundingMs = 0;
    bool inRun = false;
    for (size_t i = 1; i < stamps.size(); ++i) {
        const double step = static_cast<double>(stamps[i].frame - stamps[i - 1].frame);
        if (step * 1000 / fps >= kUnwrapLimitMs) {
            inRun = false;
            continue;
        }
        if (!inRun) roundingMs += 1;
        inRun = true;
        frames += step;
        milliseconds += static_cast<double>((stamps[i].pts - stamps[i - 1].pts) & 0xFFFF);
    }
    if (frames < 2) return {};
    const double expectedMs = frames * 1000 / fps;
    if (std::fabs(milliseconds - expectedMs) <= kRateTolerance * expectedMs + roundingMs)
        return {};
    char text[120];
    if (milliseconds == 0)
        std::snprintf(text, sizeof text, "its times stand still, the video plays at %.3f fps", fps);
    else
        std::snprintf(text, sizeof text, "its times give %.3f fps, the video plays at %.3f fps",
                      frames * 1000 / milliseconds, fps);
    return text;
}

}  // namespace

std::string frameDisagreement(const SidecarTiming& t, double fps, VideoLength video,
                              int64_t lead) {
    if (t.repeated >= 0)
        return "two of its reports fall on frame " + std::to_string(t.repeated) + " (" +
               t.numbering + "); the later one is played";
    if (std::string rate = rateDisagreement(t.stamps, fps); !rate.empty()) return rate;
    if (video.frames <= 0) return {};
    const int64_t uncertain = video.estimated ? std::max<int64_t>(2, video.frames / 100) : 0;
    if (t.lastFrame < video.frames + lead + uncertain) return {};
    const std::string frames = std::to_string(video.frames);
    return "it reports frames up to " + std::to_string(t.lastFrame) + ", the video has " +
           (video.estimated ? "about " + frames : frames + " (0 to " +
                                                      std::to_string(video.frames - 1) + ")");
}
