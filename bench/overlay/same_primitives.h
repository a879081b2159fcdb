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
