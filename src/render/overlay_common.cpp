#include "render/overlay_common.h"

#include "render/label_text.h"

namespace {

constexpr int32_t kPenStyleSolid = 0;

int64_t clampLineHeight(int64_t q, const OverlayClass& overlayClass) {
    // q of 0 or below stays: a box lower than the divisor gets degenerate labels, not a minimum.
    if (q >= 1 && q < overlayClass.lineMin) return overlayClass.lineMin;
    if (q > overlayClass.lineMax) return overlayClass.lineMax;
    return q;
}

float scaled(int32_t analysisValue, float scale) {
    return static_cast<float>(analysisValue) * scale;
}

}  // namespace

LabelGeometry labelGeometryFor(int64_t boxHeight, const OverlayClass& overlayClass) {
    LabelGeometry geometry;
    geometry.q = boxHeight / overlayClass.divisor;
    geometry.labelWidth = 8 * geometry.q;
    geometry.lineHeight = clampLineHeight(geometry.q, overlayClass);
    geometry.fontSize = static_cast<int32_t>((3 * geometry.lineHeight) / 4);
    return geometry;
}

ObjectOverlay::ObjectOverlay(IBaseDrawer& drawer, const ObjectStyle& style,
                             const OverlayClass& overlayClass, const ObjectPlacement& placement,
                             float sx, float sy)
    : drawer_(drawer), class_(overlayClass) {
    const uint32_t color = placement.dwColor;
    objectColor_ = drawer_.MakeColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    if (class_.hasNameBand) nameColor_ = drawer_.MakeColor(0, 0, 255);

    // Widened first: int16 extremes combined stay in range.
    const int32_t cx = placement.nCenterX, cy = placement.nCenterY;
    const int32_t hw = placement.nHalfWidth, hh = placement.nHalfHeight;
    xl_ = scaled(cx - hw, sx);
    xr_ = scaled(cx + hw, sx);
    yt_ = scaled(cy - hh, sy);
    yb_ = scaled(cy + hh, sy);

    lineType_ = style.lineType;
    lineWidth_ = style.lineWidth;
    pen_ = drawer_.CreateDrawPen(kPenStyleSolid, lineWidth_, objectColor_);
    drawer_.SetDrawPen(pen_);

    geometry_ = labelGeometryFor(static_cast<int64_t>(yb_ - yt_), class_);
}

ObjectOverlay::~ObjectOverlay() {
    if (pen_ != nullptr) drawer_.DestroyDrawPen(pen_);
}

void ObjectOverlay::spacedRow(const char* format, ...) {
    va_list args;
    va_start(args, format);
    row(geometry_.lineHeight + 2, geometry_.fontSize, format, args);
    va_end(args);
}

void ObjectOverlay::packedRow(int32_t fontSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    row(geometry_.lineHeight, fontSize, format, args);
    va_end(args);
}

void ObjectOverlay::row(int64_t step, int32_t fontSize, const char* format, va_list args) {
    const float x0 = xr_ + static_cast<float>(lineWidth_) + 1.0f;
    const float x1 = x0 + static_cast<float>(geometry_.labelWidth);
    const float y0 = yt_ + static_cast<float>(rows_ * step);
    const float y1 = y0 + static_cast<float>(geometry_.lineHeight);
    ++rows_;

    char text[64];
    static_assert(sizeof text >= kGoodsOverlay.labelBuffer, "room for the longest label buffer");
    formatLabelV(text, class_.labelBuffer, format, args);
    const __KXPOINT outline[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    drawer_.DrawString(text, outline, 5, objectColor_, fontSize);
}

void ObjectOverlay::box() {
    if (lineType_ != RECT_BOLDER_FULL && lineType_ != RECT_BOLDER_CORNER) return;
    const __KX_RECT rect = {xl_, yb_, xr_, yt_};
    drawer_.DrawRectangleEx(rect, static_cast<RECT_BOLDER_TYPE>(lineType_), lineWidth_ / 2);
}

void ObjectOverlay::drawNameBand(const char* name, int32_t fontSize) {
    // The lower edge follows the box alone: the text is laid along the band's upper side.
    const float x0 = xl_ + static_cast<float>(lineWidth_);
    const float x1 = xr_;
    const float y0 = yt_ + static_cast<float>(lineWidth_);
    const float y1 = yt_ + (xr_ - xl_) / 16.0f;
    const __KXPOINT outline[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    drawer_.DrawString(name, outline, 5, nameColor_, fontSize);
}
