/*
 * Checks shapes and gathers them into a set whose `record` is a flat view for the library. Points
 * of all shapes lie in one array, and each shape holds the index of its first and a count; the
 * label at an index belongs to the shape at the same index. The record points into the vectors'
 * storage, so addShape, clearShapes and copyShapes each end by rebuilding it with pointRecord.
 * addShape stores nothing unless checkShape accepts the whole shape.
 */
#include "shape_set.h"

#include "utf8_text.h"

#include <cmath>
#include <cstring>

namespace kxfeed {

namespace {

constexpr size_t kMaxLabel = 255;

// dwColor's order: red in byte 0; hosts write 0xRRGGBB.
uint32_t recordColor(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The fewest points a kind is drawn from; 0 for a kind the library does not know.
size_t fewestPoints(const kxf_shape& shape) {
    switch (shape.kind) {
        case KX_SHAPE_ZONE: return 3;
        case KX_SHAPE_LINE:
        case KX_SHAPE_ARROW: return 2;
        case KX_SHAPE_CIRCLE:
        case KX_SHAPE_DOTS: return 1;
        case KX_SHAPE_TEXT: return shape.anchor == KX_ANCHOR_POINT ? 1 : 0;
        default: return 0;
    }
}

// Relies on the zone having the lowest kind number and the text the highest.
bool knownKind(uint32_t kind) { return kind >= KX_SHAPE_ZONE && kind <= KX_SHAPE_TEXT; }

// The picture's side in the shape's space.
double pictureSide(uint32_t space) {
    return space == KXF_SPACE_NORMALISED ? 1.0 : KX_ANALYSIS_SPACE;
}

// Allows one picture side beyond each edge: normalised values run from -1 to 2, so 1.5 passes and
// 2.1 doesn't.
bool withinWidenedPicture(double v, double side) {
    return std::isfinite(v) && v >= -side && v <= 2 * side;
}

int checkValues(const kxf_shape& shape, const kxf_point* points, size_t count) {
    const double side = pictureSide(shape.space);
    for (size_t i = 0; i < count; ++i) {
        if (!withinWidenedPicture(points[i].x, side) || !withinWidenedPicture(points[i].y, side)) {
            return KXF_ERR_RANGE;
        }
    }
    if (!(std::isfinite(shape.radius) && shape.radius >= 0 && shape.radius <= 2 * side)) {
        return KXF_ERR_RANGE;
    }
    if (shape.label != nullptr && !isUtf8(shape.label, std::strlen(shape.label))) {
        return KXF_ERR_TEXT;
    }
    return KXF_OK;
}

int checkShape(const kxf_shapes& set, const kxf_shape& shape, const kxf_point* points,
               size_t count) {
    if (points == nullptr && count > 0) return KXF_ERR_ARGUMENT;
    if (!knownKind(shape.kind) || shape.anchor > KX_ANCHOR_BOTTOM_RIGHT ||
        (shape.space != KXF_SPACE_ANALYSIS && shape.space != KXF_SPACE_NORMALISED) ||
        count < fewestPoints(shape)) {
        return KXF_ERR_ARGUMENT;
    }
    for (const KX_SHAPE& held : set.shapes) {
        if (held.id == shape.id) return KXF_ERR_ARGUMENT;
    }
    // A text at a corner gets a point of its own (the library wants one).
    const size_t stored = count > 0 ? count : 1;
    // `count` is tested before it enters the sum, so a huge value can't wrap around and slip under
    // the limit.
    if (set.shapes.size() >= KXF_MAX_SHAPES || count > KXF_MAX_POINTS_A_SHAPE ||
        set.points.size() + stored > KXF_MAX_SHAPE_POINTS) {
        return KXF_ERR_FULL;
    }
    return checkValues(shape, points, count);
}

void pointRecord(kxf_shapes& set) {
    set.record = KX_SHAPES{};
    set.record.size = sizeof(KX_SHAPES);
    set.record.shapeSize = sizeof(KX_SHAPE);
    set.record.shapeCount = static_cast<uint32_t>(set.shapes.size());
    set.record.pointCount = static_cast<uint32_t>(set.points.size());
    set.record.shapes = set.shapes.empty() ? nullptr : set.shapes.data();
    set.record.points = set.points.empty() ? nullptr : set.points.data();
}

KX_SHAPE shapeRecord(const kxf_shape& shape, uint32_t firstPoint, uint32_t pointCount) {
    KX_SHAPE r{};
    r.id = shape.id;
    r.kind = static_cast<uint16_t>(shape.kind);
    const uint32_t space = shape.space == KXF_SPACE_NORMALISED ? KX_SHAPE_NORMALISED : 0u;
    // The normalised bit follows `space` alone; one set in the caller's flags is dropped.
    r.flags = static_cast<uint16_t>((shape.flags & ~KX_SHAPE_NORMALISED) | space);
    r.color = recordColor(shape.color);
    r.fillColor = recordColor(shape.fillColor);
    r.flashColor = recordColor(shape.flashColor);
    r.lineWidth = shape.lineWidth;
    r.fillAlpha = shape.fillAlpha;
    r.anchor = shape.anchor;
    r.countClasses = shape.countClasses;
    r.radius = static_cast<float>(shape.radius);
    r.firstPoint = firstPoint;
    r.pointCount = pointCount;
    r.textSize = shape.textSize;
    return r;
}

}  // namespace

int addShape(kxf_shapes& set, const kxf_shape& shape, const kxf_point* points, size_t count) {
    if (int status = checkShape(set, shape, points, count)) return status;
    // Each label is a string on the heap because the shape keeps its c_str(): a short string's
    // characters may lie inside the string object, and would move when `labels` grew. A null label
    // stays null.
    auto label = shape.label != nullptr
                     ? std::make_unique<std::string>(cutToCharacters(shape.label, kMaxLabel))
                     : nullptr;
    // An index, not a pointer, so it survives growth of `points`: after a zone of four points, a
    // line of two gets first 4 and count 2.
    const auto first = static_cast<uint32_t>(set.points.size());
    KX_SHAPE record = shapeRecord(shape, first, static_cast<uint32_t>(count > 0 ? count : 1));
    record.label = label != nullptr ? label->c_str() : nullptr;
    set.shapes.reserve(set.shapes.size() + 1);
    set.labels.reserve(set.labels.size() + 1);
    set.points.reserve(set.points.size() + (count > 0 ? count : 1));
    for (size_t i = 0; i < count; ++i) {
        set.points.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
    }
    // Keeps the stored points in step with the count of 1 recorded above for a corner text.
    if (count == 0) set.points.push_back({0, 0});
    set.shapes.push_back(record);
    set.labels.push_back(std::move(label));
    pointRecord(set);
    return KXF_OK;
}

void clearShapes(kxf_shapes& set) {
    set.shapes.clear();
    set.points.clear();
    set.labels.clear();
    pointRecord(set);
}

void copyShapes(kxf_shapes& to, const kxf_shapes& from) {
    // `to` and `from` must be different sets, since this empties `to` before anything is read.
    clearShapes(to);
    to.shapes = from.shapes;
    to.points = from.points;
    for (size_t i = 0; i < from.labels.size(); ++i) {
        const auto& label = from.labels[i];
        to.labels.push_back(label != nullptr ? std::make_unique<std::string>(*label) : nullptr);
        // The copied shapes still point at the labels of `from`; each is turned to its own copy
        // here, so either set can be freed first.
        to.shapes[i].label = label != nullptr ? to.labels[i]->c_str() : nullptr;
    }
    pointRecord(to);
}

}  // namespace kxfeed
