#pragma once

// A frame's metadata as the analyser of the played stream reports it: the scene's records, stamped
// with the PTS the player shows that frame with. The scene keeps a clock of its own; a real
// analyser reads the stamp from the frame's packet.

#include "kx_scene.h"
#include "pts_clock.h"

#include <cstdint>
#include <vector>

struct StampedMetadata {
    kxscene::FrameMetadata source;  // owns the payloads the envelopes point to
    std::vector<RV_KX_INTL_OBJECT> objects;
    std::vector<RV_KX_MOTION_FULL> motion;
    uint32_t pts = 0;  // every record's stamp

    int objectBytes() const { return static_cast<int>(objects.size() * sizeof(objects[0])); }
    int motionBytes() const { return static_cast<int>(motion.size() * sizeof(motion[0])); }
};

// Keeps the scene's few ticks of skew between the analyser's stamp and the presentation stamp.
StampedMetadata analyseForPlayer(const kxscene::Scene& scene, const PtsClock& clock, int64_t frame);
