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
    for (size_t i = 0; i < frame.set.shapes().size(); ++i) {
        if (frame.set.shapes()[i].has(KX_SHAPE_OVER_OBJECTS) != over) continue;
        drawShape(drawer, frame, i);
        drawn = true;
    }
    // Objects' labels expect the drawer's own text style.
    if (drawn) drawer.SetTextStyle(TextStyle{});
}

void ShapeOverlay::mapPoints(const ShapeFrame& frame, const Shape& shape) {
    points_.clear();
    const KX_POINT_F* points = frame.set.pointsOf(shape);
    for (uint32_t i = 0; i < shape.pointCount; ++i) points_.push_back(windowPoint(frame, points[i]));
}

// The pen's lines are 3 pixels wide; a shape of another width is drawn in opaque blended lines.
void ShapeOverlay::drawPolyLine(IBaseDrawer& drawer, bool closed, const LineInk& ink) {
    if (closed && points_.size() > 2) points_.push_back(points_.front());
    if (ink.width == kPenLineWidth) {
        for (size_t first = 0; first + 1 < points_.size(); first += kPolyLineChunk - 1) {
            const size_t count = std::min(kPolyLineChunk, points_.size() - first);
            drawer.DrawPolyLine(&points_[first], static_cast<int32_t>(count));
        }
    } else {
        for (size_t i = 0; i + 1 < points_.size(); ++i)
            drawer.DrawBlendedLine(points_[i], points_[i + 1], ink);
    }
    if (closed && points_.size() > 3) points_.pop_back();
}

void ShapeOverlay::drawShape(IBaseDrawer& drawer, const ShapeFrame& frame, size_t index) {
    const Shape& shape = frame.set.shapes()[index];
    const __KX_COLOR color =
        colorOf(drawer, frame.counts.flashing(index) ? shape.flashColor : shape.color);
    mapPoints(frame, shape);
    if (shape.kind == KX_SHAPE_ZONE && shape.has(KX_SHAPE_FILL)) fillZone(drawer, frame, shape);
    __KX_PEN* pen = drawer.CreateDrawPen(kPenStyleSolid, shape.lineWidth, color);
    if (pen == nullptr) return;
    drawer.SetDrawPen(pen);
    const LineInk ink{color, static_cast<float>(shape.lineWidth), 1.0f, 1.0f};
    switch (shape.kind) {
        case KX_SHAPE_ZONE: drawPolyLine(drawer, true, ink); break;
        case KX_SHAPE_LINE:
            drawPolyLine(drawer, false, ink);
            if (shape.has(KX_SHAPE_DIRECTION))
                for (size_t i = 0; i + 1 < points_.size(); ++i)
                    drawer.DrawDirection(points_[i], points_[i + 1], kArrowToTheLeft,
                                         kDirectionHalfLength);
            break;
        case KX_SHAPE_ARROW:
            points_.resize(2);
            drawPolyLine(drawer, false, ink);
            drawer.DrawArrow(points_[0], points_[1], std::max(10, 4 * int32_t{shape.lineWidth}));
            break;
        case KX_SHAPE_CIRCLE: drawCircle(drawer, frame, shape, ink); break;
        case KX_SHAPE_DOTS: {
            // A line as long as it is wide: a square dot of twice the width.
            const float half = static_cast<float>(shape.lineWidth);
            const LineInk dot{color, 2.0f * half, 1.0f, 1.0f};
            for (const __KXPOINT& p : points_)
                drawer.DrawBlendedLine({p.x - half, p.y}, {p.x + half, p.y}, dot);
            break;
        }
        default: break;
    }
    drawer.DestroyDrawPen(pen);
    drawLabel(drawer, frame, index, color);
}

void ShapeOverlay::fillZone(IBaseDrawer& drawer, const ShapeFrame& frame, const Shape& shape) {
    if (shape.indexCount == 0) return;
    triangles_.clear();
    const std::vector<uint32_t>& indices = frame.set.triangleIndices();
    for (uint32_t i = 0; i < shape.indexCount; ++i)
        triangles_.push_back(windowPoint(frame, frame.set.points()[indices[shape.firstIndex + i]]));
    drawer.FillTriangles(triangles_.data(), static_cast<int32_t>(triangles_.size()),
                         colorOf(drawer, shape.fillColor), shape.fillAlpha / 255.0f);
}

// An ellipse where the window's scales differ, as a box of the space stretches.
void ShapeOverlay::drawCircle(IBaseDrawer& drawer, const ShapeFrame& frame, const Shape& shape,
                              const LineInk& ink) {
    const __KXPOINT centre = points_[0];
    const float rx = windowPixels(shape.radius, frame.sx), ry = windowPixels(shape.radius, frame.sy);
    const int sides = circleSides(rx, ry);
    points_.clear();
    for (int i = 0; i < sides; ++i) {
        const double angle = kTwoPi * i / sides;
        points_.push_back({centre.x + static_cast<float>(rx * std::cos(angle)),
                           centre.y + static_cast<float>(ry * std::sin(angle))});
    }
    if (shape.has(KX_SHAPE_FILL)) {
        triangles_.clear();
        for (int i = 0; i < sides; ++i)
            triangles_.insert(triangles_.end(),
                              {centre, points_[static_cast<size_t>(i)],
                               points_[static_cast<size_t>((i + 1) % sides)]});
        drawer.FillTriangles(triangles_.data(), static_cast<int32_t>(triangles_.size()),
                             colorOf(drawer, shape.fillColor), shape.fillAlpha / 255.0f);
    }
    drawPolyLine(drawer, true, ink);
    points_.assign(1, centre);
}

const char* ShapeOverlay::countText(const ShapeFrame& frame, size_t index) {
    if (countsOf_ != frame.set.serial()) {
        countTexts_.assign(frame.set.shapes().size(), CountText{});
        countsOf_ = frame.set.serial();
    }
    const Shape& shape = frame.set.shapes()[index];
    const ShapeTally& tally = frame.counts.tally(index);
    CountText& made = countTexts_[index];
    if (!made.text.empty() && made.tally.inside == tally.inside &&
        made.tally.crossedIn == tally.crossedIn && made.tally.crossedOut == tally.crossedOut)
        return made.text.c_str();
    char text[kMaxLabelBytes + 64];
    const char* gap = shape.label.empty() ? "" : " ";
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
    if (shape.has(KX_SHAPE_CLOCK) && shape.kind == KX_SHAPE_TEXT) {
        formatClock(label, frame.unixMicroseconds, shape.has(KX_SHAPE_UTC), text, sizeof text);
        label = text;
    } else if (shape.countsObjects()) {
        label = countText(frame, index);
    }
    if (label[0] == '\0') return;

    const int32_t fontSize = static_cast<int32_t>(shape.textSize);
    // Beside the first point, or inside the zone's box from its top left, clear of the line.
    const float clear = static_cast<float>(shape.lineWidth) + 2.0f;
    __KXPOINT at = points_[0];
    if (shape.kind == KX_SHAPE_ZONE)
        at = windowPoint(frame, {shape.bounds.left, shape.bounds.top});
    if (shape.kind != KX_SHAPE_TEXT) at = {at.x + clear, at.y + clear};
    TextStyle style = frame.textStyle;
    style.atOutline = true;  // where the shape puts it
    drawer.SetTextStyle(style);
    if (shape.kind == KX_SHAPE_TEXT && shape.anchor != KX_ANCHOR_POINT) {
        const float inset = static_cast<float>(drawer.TextPixelSize(fontSize));
        TextExtent extent{0.0f, 0.0f, 0.0f, 0.0f};
        drawer.MeasureString(label, fontSize, &extent);
        const bool right = shape.anchor == KX_ANCHOR_TOP_RIGHT || shape.anchor == KX_ANCHOR_BOTTOM_RIGHT;
        const bool bottom =
            shape.anchor == KX_ANCHOR_BOTTOM_LEFT || shape.anchor == KX_ANCHOR_BOTTOM_RIGHT;
        at.x = right ? static_cast<float>(frame.width) - inset - extent.right : inset - extent.left;
        at.y = bottom ? static_cast<float>(frame.height) - inset - extent.bottom : inset - extent.top;
    }
    const float pixels = static_cast<float>(drawer.TextPixelSize(fontSize));
    const float lineHeight = std::max(1.0f, pixels * 4.0f / 3.0f);
    const float x1 = at.x + 8.0f * lineHeight, y1 = at.y + lineHeight;
    const __KXPOINT outline[5] = {{at.x, at.y}, {x1, at.y}, {x1, y1}, {at.x, y1}, {at.x, at.y}};
    drawer.DrawString(label, outline, 5, color, fontSize);
}
