/*
 * Draws a set of zones, lines, arrows, circles, dots and texts, one layer per call, either under
 * or over the objects. Shapes are first mapped to window pixels into one shared point array, where
 * spans mark each shape's points, outline and fill; the mapping is kept until the set or a scale
 * changes. Four passes then read it in order: fills, strokes, marks and labels. Count labels have
 * a cache of their own, remade when a shape's tally changes. Mapping must come before any pass,
 * since the passes index its results by shape.
 */
#include "render/shape_overlay.h"

#include "render/overlay_common.h"
#include "shapes/shape_clock.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kPenStyleSolid = 0;
// DrawDirection's arrow modes: the mark's head on the left of the segment is "in".
constexpr int32_t kArrowToTheLeft = 1;
constexpr int32_t kDirectionHalfLength = 12;
// DrawPolyLine takes at most this many points a call.
constexpr size_t kPolyLineChunk = 50;
constexpr double kTwoPi = 6.283185307179586;
// Every line drawn through the pen is this wide, whatever the pen's width.
constexpr float kPenLineWidth = 3.0f;

// Red is the lowest byte, as in the objects' colours.
__KX_COLOR colorOf(IBaseDrawer& drawer, uint32_t rgb) {
    return drawer.MakeColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

__KXPOINT windowPoint(const ShapeFrame& frame, KX_POINT_F p) {
    return {windowPixels(p.x, frame.sx), windowPixels(p.y, frame.sy)};
}

// Sides of a circle's polygon: about one every 6 pixels of its rim.
int circleSides(float rx, float ry) {
    const double rim = kTwoPi * std::max(std::fabs(rx), std::fabs(ry));
    return static_cast<int>(std::min(96.0, std::max(12.0, std::ceil(rim / 6.0))));
}

}  // namespace

void ShapeOverlay::draw(IBaseDrawer& drawer, const ShapeFrame& frame, ShapeLayer layer) {
    const bool over = layer == ShapeLayer::OverObjects;
    bool drawn = false;
    mapShapes(frame);
    // Pass by pass rather than shape by shape: each pass's lines, fills and glyphs then make one
    // run of the draw list, not one a shape. A fill never covers another shape's outline.
    for (Pass pass : {Pass::Fills, Pass::Strokes, Pass::Marks, Pass::Labels})
        for (size_t i = 0; i < frame.set.shapes().size(); ++i) {
            // Skips shapes of the other layer, so drawing both layers covers the set without
            // drawing a shape twice.
            if (frame.set.shapes()[i].has(KX_SHAPE_OVER_OBJECTS) != over) continue;
            drawPass(drawer, frame, i, pass);
            drawn = true;
        }
    // Objects' labels expect the drawer's own text style.
    if (drawn) drawer.SetTextStyle(TextStyle{});
}

void ShapeOverlay::mapShapes(const ShapeFrame& frame) {
    // The scales are compared exactly: any change, however small, moves the points and needs a new
    // mapping.
    if (mappedSet_ == frame.set.serial() && mappedSx_ == frame.sx && mappedSy_ == frame.sy) return;
    mappedSet_ = 0;  // until every shape is mapped: a failed allocation maps again next frame
    geometry_.clear();
    mapped_.clear();
    for (const Shape& shape : frame.set.shapes()) {
        Mapped mapped;
        // Spans hold an index and a count rather than pointers, because geometry_ may move its
        // storage as it grows. The shape's own points go in first, as the outline and fill are
        // built from them.
        mapped.points = {static_cast<uint32_t>(geometry_.size()), shape.pointCount};
        const KX_POINT_F* points = frame.set.pointsOf(shape);
        for (uint32_t i = 0; i < shape.pointCount; ++i)
            geometry_.push_back(windowPoint(frame, points[i]));
        mapped.outline = mapOutline(frame, shape, mapped.points);
        mapped.fill = mapFill(frame, shape, mapped.points);
        mapped_.push_back(mapped);
    }
    // The key is written last, once the mapping it vouches for is complete.
    mappedSet_ = frame.set.serial();
    mappedSx_ = frame.sx;
    mappedSy_ = frame.sy;
}

// The points a stroke goes through: a zone's closed, an arrow's shaft, a circle's rim closed.
ShapeOverlay::Span ShapeOverlay::mapOutline(const ShapeFrame& frame, const Shape& shape,
                                            Span points) {
    switch (shape.kind) {
        case KX_SHAPE_ZONE: {
            // One or two points enclose nothing, so there is no closing side to add.
            if (points.count <= 2) return points;
            const Span outline{static_cast<uint32_t>(geometry_.size()), points.count + 1};
            // at(points) is looked up again on each turn, since the previous push may have moved
            // the array. Four points at 0 to 3 are copied to 4 to 7 with the first repeated at 8,
            // giving the span {4, 5}.
            for (uint32_t i = 0; i < points.count; ++i) geometry_.push_back(at(points)[i]);
            geometry_.push_back(at(points)[0]);
            return outline;
        }
        // Points after the second are left out, matching the head, which is drawn from p[0] to
        // p[1].
        case KX_SHAPE_ARROW: return {points.first, std::min<uint32_t>(points.count, 2)};
        case KX_SHAPE_CIRCLE: {
            const Span rim = circleRim(frame, shape, at(points)[0]);
            // The rim is the last thing in geometry_, so its first point pushed here lands
            // directly behind it and the span can simply grow by one.
            geometry_.push_back(at(rim)[0]);
            return {rim.first, rim.count + 1};
        }
        default: return points;
    }
}

// Returns an empty span where there is nothing to fill, which the fill pass skips. Otherwise the
// triangles are written out corner by corner, because FillTriangles is given plain points without
// indices.
ShapeOverlay::Span ShapeOverlay::mapFill(const ShapeFrame& frame, const Shape& shape,
                                         Span points) {
    if (!shape.has(KX_SHAPE_FILL)) return {};
    const Span fill{static_cast<uint32_t>(geometry_.size()), 0};
    if (shape.kind == KX_SHAPE_ZONE) {
        const std::vector<uint32_t>& indices = frame.set.triangleIndices();
        // The indices count from the start of the whole set's points, not the shape's own, so they
        // are looked up in points() and mapped afresh.
        for (uint32_t i = 0; i < shape.indexCount; ++i)
            geometry_.push_back(
                windowPoint(frame, frame.set.points()[indices[shape.firstIndex + i]]));
        return {fill.first, shape.indexCount};
    }
    if (shape.kind != KX_SHAPE_CIRCLE) return {};
    // Copied by value: a pointer or reference into geometry_ could dangle once the rim is pushed.
    const __KXPOINT centre = at(points)[0];
    const Span rim = circleRim(frame, shape, centre);
    // Taken after the rim was pushed, so the span starts behind it and leaves the rim points out
    // of the fill.
    const Span triangles{static_cast<uint32_t>(geometry_.size()), 3 * rim.count};
    for (uint32_t i = 0; i < rim.count; ++i) {
        // Read before each push: the pushes may move the rim.
        const __KXPOINT from = at(rim)[i], to = at(rim)[(i + 1) % rim.count];
        geometry_.insert(geometry_.end(), {centre, from, to});
    }
    return triangles;
}

// An ellipse where the window's scales differ, as a box of the space stretches: its rim, about
// the centre.
ShapeOverlay::Span ShapeOverlay::circleRim(const ShapeFrame& frame, const Shape& shape,
                                           __KXPOINT centre) {
    const float rx = windowPixels(shape.radius, frame.sx), ry = windowPixels(shape.radius, frame.sy);
    const int sides = circleSides(rx, ry);
    const Span rim{static_cast<uint32_t>(geometry_.size()), static_cast<uint32_t>(sides)};
    for (int i = 0; i < sides; ++i) {
        // The angle stops one step short of a full turn, so the rim is left open; an outline
        // closes it with an extra point and a fill with the modulo.
        const double angle = kTwoPi * i / sides;
        geometry_.push_back({centre.x + static_cast<float>(rx * std::cos(angle)),
                             centre.y + static_cast<float>(ry * std::sin(angle))});
    }
    return rim;
}

// The pen's lines are 3 pixels wide; a shape of another width is drawn in opaque blended lines.
void ShapeOverlay::drawPolyLine(IBaseDrawer& drawer, Span outline, const LineInk& ink) {
    const __KXPOINT* points = at(outline);
    // The first branch draws with whatever pen the drawer holds, so drawPass must have selected
    // this shape's pen; penNeeded tests the same width for that reason.
    if (ink.width == kPenLineWidth) {
        // Successive calls share a point so that no segment is lost: 120 points go out as 0 to 49,
        // 49 to 98 and 98 to 119. The condition asks for two points, so a lone last point is not
        // sent and an empty outline draws nothing.
        for (size_t first = 0; first + 1 < outline.count; first += kPolyLineChunk - 1) {
            const size_t count = std::min<size_t>(kPolyLineChunk, outline.count - first);
            drawer.DrawPolyLine(&points[first], static_cast<int32_t>(count));
        }
    } else {
        // Opaque at every point: the ink's own opacities are 1.
        if (opaque_.size() < outline.count) opaque_.resize(outline.count, 1.0f);
        drawer.DrawBlendedPolyLine(points, opaque_.data(), static_cast<int32_t>(outline.count),
                                   ink.color, ink.width);
    }
}

// For the marks pass this also answers whether the shape has marks at all, and drawPass leaves
// early on that. For strokes it must agree with the width test in drawPolyLine, or lines would be
// drawn with a pen chosen for something else.
bool ShapeOverlay::penNeeded(const Shape& shape, Pass pass) {
    if (pass == Pass::Marks)
        return shape.kind == KX_SHAPE_ARROW ||
               (shape.kind == KX_SHAPE_LINE && shape.has(KX_SHAPE_DIRECTION));
    return pass == Pass::Strokes && shape.lineWidth == kPenLineWidth && shape.kind != KX_SHAPE_DOTS &&
           shape.kind != KX_SHAPE_TEXT;
}

void ShapeOverlay::drawPass(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index, Pass pass) {
    const Shape& shape = frame.set.shapes()[index];
    if (pass == Pass::Fills && !shape.has(KX_SHAPE_FILL)) return;
    if (pass == Pass::Marks && !penNeeded(shape, pass)) return;
    if (pass == Pass::Strokes && shape.kind == KX_SHAPE_TEXT) return;
    if (pass == Pass::Labels && shape.label.empty() && !shape.countsObjects()) return;
    // Picked before the passes part ways, so outline, marks and label flash together; the fill
    // keeps its own colour.
    const __KX_COLOR color =
        colorOf(drawer, frame.counts.flashing(index) ? shape.flashColor : shape.color);
    if (pass == Pass::Labels) return drawLabel(drawer, frame, index, color);
    const Mapped& mapped = mapped_[index];
    if (pass == Pass::Fills) {
        // A shape flagged for filling may still have an empty span, such as a line or a zone
        // without triangles.
        if (mapped.fill.count > 0)
            drawer.FillTriangles(at(mapped.fill), static_cast<int32_t>(mapped.fill.count),
                                 colorOf(drawer, shape.fillColor), shape.fillAlpha / 255.0f);
        return;
    }
    __KX_PEN* pen = nullptr;
    if (penNeeded(shape, pass)) {
        pen = drawer.CreateDrawPen(kPenStyleSolid, shape.lineWidth, color);
        // Without a pen the shape's pass is left out rather than drawn in another shape's colour.
        if (pen == nullptr) return;
        drawer.SetDrawPen(pen);
    }
    if (pass == Pass::Marks)
        drawMarks(drawer, shape, mapped.points);
    else
        drawStrokes(drawer, shape, mapped, color);
    if (pen != nullptr) drawer.DestroyDrawPen(pen);
}

void ShapeOverlay::drawStrokes(IBaseDrawer& drawer, const Shape& shape, const Mapped& mapped,
                               __KX_COLOR color) {
    const LineInk ink{color, static_cast<float>(shape.lineWidth), 1.0f, 1.0f};
    switch (shape.kind) {
        case KX_SHAPE_ZONE:
        case KX_SHAPE_LINE:
        case KX_SHAPE_ARROW:
        case KX_SHAPE_CIRCLE: drawPolyLine(drawer, mapped.outline, ink); break;
        case KX_SHAPE_DOTS: {
            // A line as long as it is wide: a square dot of twice the width.
            const float half = static_cast<float>(shape.lineWidth);
            const LineInk dot{color, 2.0f * half, 1.0f, 1.0f};
            for (uint32_t i = 0; i < mapped.points.count; ++i) {
                // A line width of 3 gives a line from x - 3 to x + 3 that is 6 wide, so a 6 by 6
                // square centred on the point.
                const __KXPOINT p = at(mapped.points)[i];
                drawer.DrawBlendedLine({p.x - half, p.y}, {p.x + half, p.y}, dot);
            }
            break;
        }
        default: break;
    }
}

// Direction marks across a line's segments, an arrow's head: in the pen's 3 pixels.
void ShapeOverlay::drawMarks(IBaseDrawer& drawer, const Shape& shape, Span points) {
    const __KXPOINT* p = at(points);
    if (shape.kind == KX_SHAPE_ARROW) {
        // Needs two mapped points. The head grows with the line but not below 10: a width of 1
        // gives 10, a width of 3 gives 12.
        drawer.DrawArrow(p[0], p[1], std::max(10, 4 * int32_t{shape.lineWidth}));
        return;
    }
    // Written as i + 1 < count because count is unsigned: count - 1 would wrap round for an empty
    // span.
    for (uint32_t i = 0; i + 1 < points.count; ++i)
        drawer.DrawDirection(p[i], p[i + 1], kArrowToTheLeft, kDirectionHalfLength);
}

// The returned pointer belongs to the cached string, so it holds until this shape's text is remade
// or the set changes.
const char* ShapeOverlay::countText(const ShapeFrame& frame, size_t index) {
    // Entries are matched to shapes by index, so a new set discards them all.
    if (countsOf_ != frame.set.serial()) {
        countTexts_.assign(frame.set.shapes().size(), CountText{});
        countsOf_ = frame.set.serial();
    }
    const Shape& shape = frame.set.shapes()[index];
    const ShapeTally& tally = frame.counts.tally(index);
    CountText& made = countTexts_[index];
    // An empty text marks an entry not made yet; a finished one holds at least a digit.
    if (!made.text.empty() && made.tally.inside == tally.inside &&
        made.tally.crossedIn == tally.crossedIn && made.tally.crossedOut == tally.crossedOut)
        return made.text.c_str();
    // The 64 bytes beyond the label hold the gap, the words and two 32-bit counts of up to 10
    // digits, 29 characters at most.
    char text[kMaxLabelBytes + 64];
    const char* gap = shape.label.empty() ? "" : " ";
    // A zone shows its present count and other shapes their crossings: a zone without a label
    // holding 5 objects reads "5", a line named Gate reads "Gate in 3 out 1".
    if (shape.kind == KX_SHAPE_ZONE)
        std::snprintf(text, sizeof text, "%s%s%" PRIu32, shape.label.c_str(), gap, tally.inside);
    else
        std::snprintf(text, sizeof text, "%s%sin %" PRIu32 " out %" PRIu32, shape.label.c_str(),
                      gap, tally.crossedIn, tally.crossedOut);
    made.tally = tally;
    made.text = text;
    return made.text.c_str();
}

void ShapeOverlay::drawLabel(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index,
                             __KX_COLOR color) {
    const Shape& shape = frame.set.shapes()[index];
    char text[kMaxLabelBytes + 64];
    const char* label = shape.label.c_str();
    // A clock text's label serves as the format for the time. The result lives in the local
    // buffer, so label may point to it up to the draw below.
    if (shape.has(KX_SHAPE_CLOCK) && shape.kind == KX_SHAPE_TEXT) {
        formatClock(label, frame.unixMicroseconds, shape.has(KX_SHAPE_UTC), text, sizeof text);
        label = text;
    } else if (shape.countsObjects()) {
        label = countText(frame, index);
    }
    // Catches a text that came out empty after formatting, which the test in drawPass cannot see.
    if (label[0] == '\0') return;

    const int32_t fontSize = static_cast<int32_t>(shape.textSize);
    // Beside the first point, or inside the zone's box from its top left, clear of the line.
    const float clear = static_cast<float>(shape.lineWidth) + 2.0f;
    // Needs at least one mapped point; this-> is required because the new variable hides the
    // method of the same name.
    __KXPOINT at = this->at(mapped_[index].points)[0];
    if (shape.kind == KX_SHAPE_ZONE)
        at = windowPoint(frame, {shape.bounds.left, shape.bounds.top});
    if (shape.kind != KX_SHAPE_TEXT) at = {at.x + clear, at.y + clear};
    TextStyle style = frame.textStyle;
    style.atOutline = true;  // where the shape puts it
    // Set before measuring as well as drawing, so both work under the same style.
    drawer.SetTextStyle(style);
    if (shape.kind == KX_SHAPE_TEXT && shape.anchor != KX_ANCHOR_POINT) {
        const float inset = static_cast<float>(drawer.TextPixelSize(fontSize));
        TextExtent extent{0.0f, 0.0f, 0.0f, 0.0f};
        drawer.MeasureString(label, fontSize, &extent);
        const bool right = shape.anchor == KX_ANCHOR_TOP_RIGHT || shape.anchor == KX_ANCHOR_BOTTOM_RIGHT;
        const bool bottom =
            shape.anchor == KX_ANCHOR_BOTTOM_LEFT || shape.anchor == KX_ANCHOR_BOTTOM_RIGHT;
        // Extents are relative to the text's origin, so subtracting them places the visible edge
        // itself. In a frame 1920 wide with an inset of 20, text reaching 200 to the right starts
        // at 1700 and ends at 1900; on the left, an extent starting at 2 gives 18, so the text
        // begins at 20.
        at.x = right ? static_cast<float>(frame.width) - inset - extent.right : inset - extent.left;
        at.y = bottom ? static_cast<float>(frame.height) - inset - extent.bottom : inset - extent.top;
    }
    const float pixels = static_cast<float>(drawer.TextPixelSize(fontSize));
    // Reverses the label rows' font size of three quarters of the line height: 24 pixels of text
    // give a line of 32 and an outline 256 wide. The floor of 1 keeps the outline from collapsing
    // for tiny text.
    const float lineHeight = std::max(1.0f, pixels * 4.0f / 3.0f);
    const float x1 = at.x + 8.0f * lineHeight, y1 = at.y + lineHeight;
    const __KXPOINT outline[5] = {{at.x, at.y}, {x1, at.y}, {x1, y1}, {at.x, y1}, {at.x, at.y}};
    drawer.DrawString(label, outline, 5, color, fontSize);
}
