#pragma once

#include "kestrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Plane rules of the shapes, in the analysis space's units (y downward, as on screen). Exact in
// double precision for coordinates of single precision, so that a point on an edge is on it.

struct ShapeBounds {
    float left, top, right, bottom;
    bool overlaps(const ShapeBounds& other) const {
        return left <= other.right && other.left <= right && top <= other.bottom &&
               other.top <= bottom;
    }
};

ShapeBounds boundsOf(const KX_POINT_F* points, size_t count);

// Inside the closed polygon by the even-odd rule, or on one of its edges.
bool pointInZone(const KX_POINT_F* points, size_t count, KX_POINT_F point);

enum class Crossing { None, In, Out };

// How the move from `from` to `to` crosses the segment a -> b: In from the right-hand side of
// a -> b to its left-hand side (as seen with y downward), Out the other way; None when the two
// segments do not cross properly (touching, an end on the other segment, or parallel).
Crossing crossingOf(KX_POINT_F a, KX_POINT_F b, KX_POINT_F from, KX_POINT_F to);

// Triangles covering a simple polygon, three indices into its points each, by ear clipping.
// A polygon that is not simple gets triangles for the ears found before none is left.
std::vector<uint32_t> triangulateZone(const KX_POINT_F* points, size_t count);
