/*
 * Analyses one scene frame and restamps its records on the player's clock, carrying over the
 * scene's own offset between analysis and display.
 */
#include "stamped_metadata.h"

StampedMetadata analyseForPlayer(const kxscene::Scene& scene, const PtsClock& clock,
                                 int64_t frame) {
    const auto f = static_cast<uint32_t>(frame);
    StampedMetadata out{scene.analyse(f), {}, {}};
    // The mask carries the difference across the wrap: analysis stamp 2 less display stamp 65534
    // gives 4.
    const uint32_t skew = (scene.analysisPts(f) - scene.displayPts(f)) & 0xFFFF;
    const uint32_t pts = (clock.frameStamp(frame) + skew) & 0xFFFF;
    out.pts = pts;
    out.objects = out.source.objects();
    for (RV_KX_INTL_OBJECT& o : out.objects) o.nPTS = pts;
    out.motion = out.source.motion();
    for (RV_KX_MOTION_FULL& m : out.motion) m.nPTS = pts;
    return out;
}
