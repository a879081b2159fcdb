#pragma once

// The synthetic "video": the street of the scene painted with plain OpenGL, the way a player
// would have put a decoded frame on screen before it asks for the overlays.

#include "kx_scene.h"

#include <cstdint>

class StreetPainter {
public:
    explicit StreetPainter(const kxscene::Scene& scene) : scene_(scene) {}

    // Clears the window to black and paints the frame over all of it; expects the host
    // projection to be set.
    void paint(uint32_t frame, int width, int height) const;
    // Paints the frame into the rectangle at (x, y) from the window's top left, without clearing.
    void paintInto(uint32_t frame, int windowHeight, int x, int y, int width, int height) const;
    // Clears the window to black and paints the frame into the rectangle alone, as a player
    // shows a picture of another aspect between bars.
    void paintBetweenBars(uint32_t frame, int windowHeight, int x, int y, int width,
                          int height) const;
    static void clear();

private:
    const kxscene::Scene& scene_;
};
