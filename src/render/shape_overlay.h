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

// Draws shapes through the drawer's operations. Holds the points of the shape being drawn, kept
// from frame to frame so that a drawn scene allocates nothing.
class ShapeOverlay {
public:
    void draw(IBaseDrawer& drawer, const ShapeFrame& frame, ShapeLayer layer);

private:
    enum class Pass { Fills, Strokes, Marks, Labels };

    static bool penNeeded(const Shape& shape, Pass pass);
    void drawPass(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index, Pass pass);
    // The shape's points in window pixels, into points_.
    void mapPoints(const ShapeFrame& frame, const Shape& shape);
    void drawPolyLine(IBaseDrawer& drawer, bool closed, const LineInk& ink);
    void drawStrokes(IBaseDrawer& drawer, const ShapeFrame& frame, const Shape& shape,
                     __KX_COLOR color);
    void drawMarks(IBaseDrawer& drawer, const Shape& shape);
    void fillZone(IBaseDrawer& drawer, const ShapeFrame& frame, const Shape& shape);
    void circlePoints(const ShapeFrame& frame, const Shape& shape);
    void fillCircle(IBaseDrawer& drawer, const ShapeFrame& frame, const Shape& shape);
    void drawLabel(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index, __KX_COLOR color);
    // A counting shape's label with its count, made again only when the count changes.
    const char* countText(const ShapeFrame& frame, size_t index);

    std::vector<__KXPOINT> points_;
    std::vector<__KXPOINT> triangles_;
    struct CountText {
        ShapeTally tally;
        std::string text;
    };
    uint64_t countsOf_ = 0;  // the serial of the set countTexts_ were made for
    std::vector<CountText> countTexts_;
};
