#include "painted_street.h"

#include "host_session.h"

namespace {

void reportScene(const kxscene::Scene& scene, int port, int64_t frame) {
    const kxscene::FrameMetadata metadata = scene.analyse(static_cast<uint32_t>(frame));
    reportFrame(port, metadata.frameNo, scene.analysisPts(static_cast<uint32_t>(frame)),
                {metadata.objectBuffer(), metadata.objectBufferLength(), metadata.motionBuffer(),
                 metadata.motionBufferLength()});
}

}  // namespace

// The analyser goes on for its lead past the last frame, as the frames after a picture are in
// before it is shown.
PaintedStreet::PaintedStreet(const HostOptions& o, int port)
    : options_(o),
      scene_(o.seed, o.fps, o.ptsRate),
      painter_(scene_),
      feed_([this, port](int64_t frame) { reportScene(scene_, port, frame); },
            o.frames - 1 + analysisLead(o), analysisLead(o), o.analysisEvery) {}

void PaintedStreet::paint(uint32_t frame, int width, int height) const {
    const std::optional<PixelRect> picture = pictureRect(options_, width, height);
    if (!picture) return painter_.paint(frame, width, height);
    painter_.paintBetweenBars(frame, height, picture->x, picture->y, picture->width,
                              picture->height);
}
