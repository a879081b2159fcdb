#pragma once

#include <functional>
#include <string>

// Whether two ways of drawing a frame send OpenGL the same lines and the same glyph quads (as
// feedback mode reports them: window coordinates and colour), in whatever order.
struct PrimitiveComparison {
    size_t lines = 0;
    size_t polygons = 0;
    bool same = false;
    std::string difference;  // the first mismatch, when not the same
};

PrimitiveComparison comparePrimitives(const std::function<void()>& drawA,
                                      const std::function<void()>& drawB);

// Pixels of the window that differ by more than a small tolerance in any channel between the two
// ways of drawing, each on a black window. Where a text and a line overlap, the one drawn last is
// on top, so drawing orders that differ show there.
int differingPixels(class GlWindow& window, const std::function<void()>& drawA,
                    const std::function<void()>& drawB);
