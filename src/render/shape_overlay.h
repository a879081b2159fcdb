#pragma once

#include "drawer/base_drawer.h"
#include "shapes/shape_counts.h"
#include "shapes/shape_set.h"

#include <cstdint>
#include <string>
#include <vector>

// Which of a set's shapes a call draws: those under the objects or those over them.
enum class ShapeLayer { UnderObjects, OverObjects };

// What a frame draws of its set besides the shapes themselves.
struct ShapeFrame {
    const ShapeSet& set;
    const ShapeCounter& counts;  // begun and ended on this set
    int64_t unixMicroseconds;    // the clocks' time; 0 the system's
    TextStyle textStyle;         // the port's label style
    float sx, sy;                // window pixels per analysis unit
    int32_t width, height;       // the frame's window (the video rectangle's size when set)
};

// Draws shapes through the drawer's operations. Keeps the set's shapes mapped to the window from
// frame to frame, made again only when the set or the window's scales change, so that a steady
// scene maps nothing and allocates nothing.
class ShapeOverlay {
public:
    void draw(IBaseDrawer& drawer, const ShapeFrame& frame, ShapeLayer layer);

private:
    enum class Pass { Fills, Strokes, Marks, Labels };
    // A run of geometry_'s points.
    struct Span {
        uint32_t first = 0, count = 0;
    };
    // A shape in window pixels: its points, the outline its stroke goes through (closed for
    // zones and circles, a circle's rim), and its fill's triangles.
    struct Mapped {
        Span points, outline, fill;
    };

    static bool penNeeded(const Shape& shape, Pass pass);
    void drawPass(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index, Pass pass);
    // geometry_ and mapped_ for the frame's set and scales.
    void mapShapes(const ShapeFrame& frame);
    Span mapOutline(const ShapeFrame& frame, const Shape& shape, Span points);
    Span mapFill(const ShapeFrame& frame, const Shape& shape, Span points);
    Span circleRim(const ShapeFrame& frame, const Shape& shape, __KXPOINT centre);
    const __KXPOINT* at(Span span) const { return geometry_.data() + span.first; }
    void drawPolyLine(IBaseDrawer& drawer, Span outline, const LineInk& ink);
    void drawStrokes(IBaseDrawer& drawer, const Shape& shape, const Mapped& mapped,
                     __KX_COLOR color);
    void drawMarks(IBaseDrawer& drawer, const Shape& shape, Span points);
    void drawLabel(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index, __KX_COLOR color);
    // A counting shape's label with its count, made again only when the count changes.
    const char* countText(const ShapeFrame& frame, size_t index);

    uint64_t mappedSet_ = 0;  // the serial of the set mapped_ holds, 0 for none
    float mappedSx_ = 0.0f, mappedSy_ = 0.0f;
    std::vector<__KXPOINT> geometry_;
    std::vector<Mapped> mapped_;
    std::vector<float> opaque_;  // 1 a point, as many as the longest outline drawn
    struct CountText {
        ShapeTally tally;
        std::string text;
    };
    uint64_t countsOf_ = 0;  // the serial of the set countTexts_ were made for
    std::vector<CountText> countTexts_;
};
