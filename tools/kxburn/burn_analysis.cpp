/*
 * Reports analysis to a port ahead of the picture and then draws the port's overlay for it.
 * Reports come from a metadata file when one is named, otherwise from the synthetic scene. draw
 * drives both and expects rising frame numbers, because reported_ only moves forward.
 */
#include "burn_analysis.h"

#include "host_session.h"
#include "stamped_metadata.h"
#include "stats_line.h"

#include "kestrix.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

BurnAnalysis::BurnAnalysis(const BurnOptions& o, const VideoInput& input, int port,
                           const char* program)
    : o_(o),
      port_(port),
      program_(program),
      fps_(input.fps()),
      lead_(analysisLead(o.common)),
      width_(input.decoder()->width),
      height_(input.decoder()->height),
      scene_(o.common.seed, static_cast<int>(std::lround(input.fps())), o.common.ptsRate) {
    if (o.metadata.empty()) return;
    sidecar_ = std::make_unique<const SidecarMetadata>(o.metadata, fps_, program);
    if (sidecar_->frameCount() == 0)
        throw std::runtime_error("the metadata file " + o.metadata +
                                 " gives no report that the feed library can read");
    // The length is still an estimate here; checkLength repeats the check with a frame count, and
    // warned_ keeps the warning to one.
    checkTiming({input.frameEstimate(), true});
}

void BurnAnalysis::checkTiming(VideoLength video) {
    if (!sidecar_ || warned_) return;
    const std::string why = frameDisagreement(sidecar_->timing(), fps_, video, lead_);
    if (why.empty()) return;
    std::fprintf(stderr,
                 "%s: warning: the frames of %s do not fit the video's, which are counted in "
                 "decode order from 0: %s\n",
                 program_, o_.metadata.c_str(), why.c_str());
    warned_ = true;
}

void BurnAnalysis::checkLength(int64_t frames) { checkTiming({frames, false}); }

void BurnAnalysis::report(int64_t frame) const {
    // With analysisEvery at 5, frames 0, 5 and 10 are reported and those between are skipped, for
    // either source.
    if (frame % o_.common.analysisEvery != 0) return;
    if (sidecar_) {
        sidecar_->report(port_, frame, clock_->frameStamp(frame));
        return;
    }
    const StampedMetadata m = analyseForPlayer(scene_, *clock_, frame);
    reportFrame(port_, static_cast<uint32_t>(frame), m.pts,
                {m.objects.data(), m.objectBytes(), m.motion.data(), m.motionBytes()});
}

void BurnAnalysis::draw(int64_t frame, double seconds, StatsLine* stats) {
    // Made on the first draw, from that picture's time, and before the loop below because report
    // reads the clock.
    if (!clock_) clock_.emplace(o_.common.ptsRate, seconds, fps_);
    // Catches up to lead_ frames past this one: at frame 10 with a lead of 2 and reported_ at 11,
    // only frame 12 is left to report.
    for (; reported_ < frame + lead_; ++reported_) report(reported_ + 1);
    const uint32_t pts = clock_->stamp(seconds);
    const auto number = static_cast<uint32_t>(frame);
    KX_Draw_PTS(port_, nullptr, 0, pts, number);
    if (stats) stats->draw(nullptr, 0, width_, height_, pts, number);
}
