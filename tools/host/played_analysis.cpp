#include "played_analysis.h"

#include "host_session.h"
#include "stamped_metadata.h"

#include <cstdio>
#include <memory>

namespace {

void reportScene(const kxscene::Scene& scene, const PtsClock& clock, int port, int64_t frame) {
    const StampedMetadata metadata = analyseForPlayer(scene, clock, frame);
    reportFrame(port, static_cast<uint32_t>(frame), metadata.pts,
                {metadata.objects.data(), metadata.objectBytes(), metadata.motion.data(),
                 metadata.motionBytes()});
}

std::unique_ptr<const SidecarMetadata> sidecarOf(const PlayOptions& o, const MpvPlayer& player,
                                                 const char* program) {
    if (o.metadata.empty()) return nullptr;
    return std::make_unique<const SidecarMetadata>(o.metadata, player.fps(), program);
}

}  // namespace

// The file's reports are those of the frames the analyser went through; --analysis-every still
// thins them out.
PlayedAnalysis::PlayedAnalysis(const PlayOptions& o, const MpvPlayer& player, int port,
                               const char* program)
    : scene(o.common.seed, static_cast<int>(player.fps() + 0.5), o.common.ptsRate),
      clock(o.common.ptsRate, player.startTime(), player.fps()),
      sidecar(sidecarOf(o, player, program)),
      feed(
          [this, port](int64_t frame) {
              if (sidecar)
                  sidecar->report(port, frame, clock.frameStamp(frame));
              else
                  reportScene(scene, clock, port, frame);
          },
          o.common.frames - 1 + analysisLead(o.common),
          o.metadataLag > 0 ? -o.metadataLag : analysisLead(o.common), o.common.analysisEvery),
      program_(program),
      sidecarPath_(o.metadata),
      lead_(analysisLead(o.common)) {
    // --shapes, sent when the port opened, wins over the file's own set.
    if (sidecar && o.shapes.empty()) sidecar->sendShapes(port);
    checkSidecar(player);
}

// An analyser ahead of the picture reports up to its lead past the last frame shown, as
// kxdemo --write-metadata writes it.
void PlayedAnalysis::checkSidecar(const MpvPlayer& player) {
    if (!sidecar || warned_) return;
    const std::string why =
        frameDisagreement(sidecar->timing(), player.fps(),
                          VideoLength{player.frameCount(), !player.reachedEnd()}, lead_);
    if (why.empty()) return;
    std::fprintf(stderr,
                 "%s: warning: the frames of %s do not fit the video's, which are counted in "
                 "decode order from 0: %s\n",
                 program_, sidecarPath_.c_str(), why.c_str());
    warned_ = true;
}
