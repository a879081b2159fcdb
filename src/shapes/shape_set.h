#pragma once

#include "kestrix.h"
#include "shapes/shape_geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The bounds of a set, as the header gives them.
constexpr uint32_t kMaxShapes = 256;
constexpr uint32_t kMaxSetPoints = 4096;
constexpr uint32_t kMaxShapePoints = 1024;
constexpr size_t kMaxLabelBytes = 255;
constexpr uint32_t kMaxTextSize = 1024;
// A text size of 0: the size of the smallest object labels (a 20-pixel row at 1024 pixels).
constexpr uint32_t kDefaultTextSize = 15;
constexpr uint8_t kDefaultShapeLineWidth = 2;

// One shape as the set keeps it: the host's values with its defaults filled in, points in the
// analysis space's units.
struct Shape {
    uint32_t id = 0;
    uint16_t kind = 0;
    uint16_t flags = 0;
    uint32_t color = 0, fillColor = 0, flashColor = 0;
    uint8_t lineWidth = kDefaultShapeLineWidth;
    uint8_t fillAlpha = 0;
    uint8_t anchor = KX_ANCHOR_POINT;
    uint32_t countClasses = KX_REPORT_ALL;  // known bits only, never 0
    float radius = 0;
    uint32_t firstPoint = 0, pointCount = 0;  // into ShapeSet::points()
    // A filled zone's triangles: indices into ShapeSet::points(), three a triangle.
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t textSize = kDefaultTextSize;
    std::string label;
    ShapeBounds bounds{};

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    bool countsObjects() const {
        return has(KX_SHAPE_COUNT) && (kind == KX_SHAPE_ZONE || kind == KX_SHAPE_LINE);
    }
};

// A segment of a counting line, with its box for culling.
struct WireSegment {
    uint32_t shape;  // index into ShapeSet::shapes()
    KX_POINT_F a, b;
    ShapeBounds bounds;
};

// A port's shapes, made whole from the host's record and never changed after: a draw holds the
// set it began with while the host replaces it.
class ShapeSet {
public:
    // kIoctlDone with the set made (null for a count of 0), -2 for a record the host's pointers
    // or sizes leave unreadable, KX_ERROR_BOUNDS beyond a bound; `made` is untouched unless done.
    static int make(const KX_SHAPES& record, std::shared_ptr<const ShapeSet>* made);

    const std::vector<Shape>& shapes() const { return shapes_; }
    const std::vector<KX_POINT_F>& points() const { return points_; }
    const std::vector<uint32_t>& triangleIndices() const { return triangleIndices_; }
    const KX_POINT_F* pointsOf(const Shape& shape) const { return &points_[shape.firstPoint]; }
    // Indices into shapes() of the counting zones, and every segment of the counting lines.
    const std::vector<uint32_t>& countingZones() const { return countingZones_; }
    const std::vector<WireSegment>& wireSegments() const { return wireSegments_; }
    bool hasCounts() const { return !countingZones_.empty() || !wireSegments_.empty(); }
    // The index of the shape with the id, or -1.
    int find(uint32_t id) const;
    // Unique among the sets of the process: what is made for one set is not taken for another
    // made later at the same address.
    uint64_t serial() const { return serial_; }

private:
    // The look-up by id, the fill triangles and the counting shapes; throws std::bad_alloc.
    void index();

    uint64_t serial_ = 0;
    std::vector<Shape> shapes_;
    std::vector<KX_POINT_F> points_;
    std::vector<uint32_t> triangleIndices_;
    std::vector<uint32_t> countingZones_;
    std::vector<WireSegment> wireSegments_;
    std::vector<std::pair<uint32_t, uint32_t>> byId_;  // (id, index), sorted by id
};

using ShapeSetRef = std::shared_ptr<const ShapeSet>;

// The label's bytes up to its terminator, cut to at most kMaxLabelBytes at a character; a
// character the terminator cuts is dropped.
std::string copyLabel(const char* label);
