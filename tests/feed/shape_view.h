#pragma once

// A shape set as plain values, for comparing what a reader made with what the builder makes,
// and a shape sink that keeps what a reader hands out.

#include "batch_view.h"
#include "kestrix_feed.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct ShapeView {
    KX_SHAPE record{}; // label pointer and first point zeroed: the values, not where they lie
    std::vector<KX_POINT_F> points;
    bool hasLabel = false;
    std::string label;
    bool operator==(const ShapeView& o) const;
};
void PrintTo(const ShapeView& s, std::ostream* os);

std::vector<ShapeView> viewOf(const KX_SHAPES* record);

struct ShapesDeleter {
    void operator()(kxf_shapes* shapes) const { kxf_shapes_free(shapes); }
};
using ShapesPtr = std::unique_ptr<kxf_shapes, ShapesDeleter>;
inline ShapesPtr newShapes() { return ShapesPtr(kxf_shapes_new()); }

struct ShapeEvent {
    uint32_t id, frameNo, pts;
    bool operator==(const ShapeEvent& o) const {
        return id == o.id && frameNo == o.frameNo && pts == o.pts;
    }
};
void PrintTo(const ShapeEvent& e, std::ostream* os);

// Frames and errors as CollectedFrames keeps them, and the sets and events beside them.
struct CollectedShapes {
    CollectedFrames frames;
    std::vector<std::vector<ShapeView>> sets;
    std::vector<ShapeEvent> events;
    kxf_shape_sink shapeSink();
};
