#pragma once

// The synthetic "video": the street of the scene painted with plain OpenGL, the way a player
// would have put a decoded frame on screen before it asks for the overlays.

#include "kx_scene.h"

#include <cstdint>

class StreetPainter {
public:
    explicit StreetPainter(const kxscene::Scene& scene) : scene_(scene) {}

    // Paints the frame over the whole window; expects the host projection to be set.
    void paint(uint32_t frame, int width, int height) const;

private:
    const kxscene::Scene& scene_;
};
