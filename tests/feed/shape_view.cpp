/*
 * Turns a KX_SHAPES record into self-contained values that can be compared and printed in a failed
 * check, and gathers what a shape sink receives in the same form. viewOf copies labels and points
 * out and clears the fields that only say where they lay, which the comparison relies on.
 */
#include "shape_view.h"

#include <cstring>
#include <tuple>

namespace {

// A field missing from this list would not take part in the comparison. label is compared as a
// pointer, which works because viewOf sets it to null.
auto fieldsOf(const KX_SHAPE& r) {
    return std::make_tuple(r.id, r.kind, r.flags, r.color, r.fillColor, r.flashColor, r.lineWidth,
                           r.fillAlpha, r.anchor, r.reserved, r.countClasses, r.radius,
                           r.firstPoint, r.pointCount, r.textSize, r.label);
}

}  // namespace

// The sizes are compared before memcmp reads both arrays. The empty case is split off because
// data() may then be null, which memcmp does not allow even for zero bytes.
bool ShapeView::operator==(const ShapeView& o) const {
    return fieldsOf(record) == fieldsOf(o.record) && hasLabel == o.hasLabel &&
           label == o.label && points.size() == o.points.size() &&
           (points.empty() ||
            std::memcmp(points.data(), o.points.data(), points.size() * sizeof points[0]) == 0);
}

void PrintTo(const ShapeView& s, std::ostream* os) {
    const KX_SHAPE& r = s.record;
    *os << "{id " << r.id << " kind " << r.kind << " flags 0x" << std::hex << r.flags << " color 0x"
        << r.color << " fill 0x" << r.fillColor << " flash 0x" << r.flashColor << std::dec
        << " width " << int(r.lineWidth) << " alpha " << int(r.fillAlpha) << " anchor "
        << int(r.anchor) << " classes " << r.countClasses << " radius " << r.radius << " size "
        << r.textSize << " label " << (s.hasLabel ? "'" + s.label + "'" : "none") << " points";
    for (const KX_POINT_F& p : s.points) *os << " " << p.x << "," << p.y;
    *os << "}";
}

std::vector<ShapeView> viewOf(const KX_SHAPES* record) {
    std::vector<ShapeView> views;
    if (record == nullptr) return views;
    for (uint32_t i = 0; i < record->shapeCount; ++i) {
        const KX_SHAPE& shape = record->shapes[i];
        ShapeView view;
        view.record = shape;
        view.record.label = nullptr;
        view.record.firstPoint = 0;
        view.hasLabel = shape.label != nullptr;
        // A string cannot be built from null; hasLabel keeps a missing label apart from an empty
        // one.
        if (view.hasLabel) view.label = shape.label;
        // Uses shape.firstPoint, as the copy in view.record is already zeroed.
        view.points.assign(record->points + shape.firstPoint,
                           record->points + shape.firstPoint + shape.pointCount);
        views.push_back(view);
    }
    return views;
}

void PrintTo(const ShapeEvent& e, std::ostream* os) {
    *os << "{event " << e.id << " frame " << e.frameNo << " pts " << e.pts << "}";
}

// The sink holds this object's address, so the object must stay in place while the sink is in use.
// The lambdas capture nothing and get the object back through user.
kxf_shape_sink CollectedShapes::shapeSink() {
    kxf_shape_sink sink{};
    sink.user = this;
    sink.shapes = [](void* user, kxf_shapes* shapes) {
        static_cast<CollectedShapes*>(user)->sets.push_back(viewOf(kxf_shapes_record(shapes)));
    };
    sink.event = [](void* user, uint32_t id, uint32_t frameNo, uint32_t pts) {
        static_cast<CollectedShapes*>(user)->events.push_back({id, frameNo, pts});
    };
    return sink;
}
