#pragma once

// The shape set behind the C handle: the library's record over arrays the set owns, and the
// builder every reader uses, which keeps the library's bounds.

#include "kestrix_feed.h"

#include <memory>
#include <string>
#include <vector>

struct kxf_shapes {
    std::vector<KX_SHAPE> shapes;
    std::vector<KX_POINT_F> points;
    // One a shape, held apart so that the shapes' label pointers stay put as the set grows.
    std::vector<std::unique_ptr<std::string>> labels;
    KX_SHAPES record{}; // over the two arrays, brought up to date by every change
};

namespace kxfeed {

// KXF_OK, or the code of kestrix_feed.h's "Shapes" for a shape the set refuses (then unchanged).
int addShape(kxf_shapes& set, const kxf_shape& shape, const kxf_point* points, size_t count);
void clearShapes(kxf_shapes& set);
// Copies another set whole.
void copyShapes(kxf_shapes& to, const kxf_shapes& from);

}  // namespace kxfeed
