#pragma once

// Where a box's edge is drawn in a picture, as a line of the box's colour blurred by a lossy
// encoder: across the edge, the centre of the pixels near that colour, weighted by how near.

#include "kx_png.h"

#include <cstdint>
#include <optional>

struct PixelBox {
    float left, top, width, height;  // in the picture's pixels, y downward
};

enum class Edge { Left, Right, Top, Bottom };

// The median, over points along the middle three fifths of the edge, of the weighted centre of
// `colour` (0xRRGGBB) within 5 pixels across the edge's nominal place. None where fewer than
// half the points see the colour.
std::optional<float> drawnEdge(const kxpng::Image& image, const PixelBox& box, Edge edge,
                               uint32_t colour);
