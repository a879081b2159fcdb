/*
 * Draws one detected object's box, label rows and name band through the drawer. The constructor
 * maps the box to window pixels, selects a pen and derives the label sizes from the box height;
 * rows then stack down the right of the box. With an active layout the rows are held instead, and
 * finish measures them as one column, asks the layout for an offset and draws them there. Rows
 * must therefore all be added before finish.
 */
#include "render/overlay_common.h"

#include "render/label_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kPenStyleSolid = 0;

// With the face's limits of 20 and 36, a q of 15 gives 20, 50 gives 36, and 0 stays 0.
int64_t clampLineHeight(int64_t q, const OverlayClass& overlayClass) {
    // q of 0 or below stays: a box lower than the divisor gets degenerate labels, not a minimum.
    if (q >= 1 && q < overlayClass.lineMin) return overlayClass.lineMin;
    if (q > overlayClass.lineMax) return overlayClass.lineMax;
    return q;
}

float scaled(int32_t analysisValue, float scale) {
    return windowPixels(static_cast<float>(analysisValue), scale);
}

}  // namespace

// For a face box 60 pixels high, q is 10, the width 80, the line height 20 after the clamp and the
// font size 15. The width uses the unclamped q, so it keeps following the box when the line height
// has reached a limit.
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
    // The colour is packed with red in the lowest byte, then green, then blue.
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

    // The height is cut to whole pixels before the divisor applies, so fractions of a pixel never
    // reach the label sizes.
    geometry_ = labelGeometryFor(static_cast<int64_t>(yb_ - yt_), class_);
    // A null layout_ is what tells the later methods to draw at once, beside the box.
    if (style.labels != nullptr && style.labels->active()) layout_ = style.labels;
    labelText_ = style.labelText;
    styledText_ = labelText_.plate || labelText_.outline || labelText_.atOutline;
    rowsFollowText_ = style.rowsFollowText;
    styledNameBands_ = style.styledNameBands;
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

// The gap clears the box's line by one pixel; finish mirrors the same gap on the left side.
float ObjectOverlay::columnLeft() const { return xr_ + static_cast<float>(lineWidth_) + 1.0f; }

// Text scaled up or given a floor outgrows the established pitch unless the rows follow it.
int64_t ObjectOverlay::pitch(int64_t step, int32_t fontSize) const {
    if (!rowsFollowText_) return step;
    const int64_t text = drawer_.TextPixelSize(fontSize);
    // Text of 21 pixels gives (252 + 9) / 10 = 26, so a step of 22 widens to 26 while a step of 30
    // stays.
    return std::max(step, (text * 12 + 9) / 10);  // 1.2 x, rounded up
}

void ObjectOverlay::row(int64_t step, int32_t fontSize, const char* format, va_list args) {
    // The offset is the number of earlier rows times this row's own pitch, so a column is evenly
    // spaced when its rows share one step and font size.
    const float y0 = yt_ + static_cast<float>(rows_ * pitch(step, fontSize));
    ++rows_;

    char text[64];
    static_assert(sizeof text >= kGoodsOverlay.labelBuffer, "room for the longest label buffer");
    static_assert(sizeof held_[0].text == sizeof text, "a held row keeps the whole text");
    formatLabelV(text, class_.labelBuffer, format, args);
    // A row beyond the held array's capacity is drawn at once in its default place rather than
    // dropped.
    if (layout_ != nullptr && heldCount_ < kMaxHeldRows) {
        HeldRow& held = held_[heldCount_++];
        std::memcpy(held.text, text, sizeof text);
        held.y0 = y0;
        held.fontSize = fontSize;
        return;
    }
    drawRow(text, columnLeft(), y0, fontSize);
}

void ObjectOverlay::drawRow(const char* text, float x0, float y0, int32_t fontSize) {
    const float x1 = x0 + static_cast<float>(geometry_.labelWidth);
    const float y1 = y0 + static_cast<float>(geometry_.lineHeight);
    const __KXPOINT outline[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    if (styledText_) drawer_.SetTextStyle(labelText_);
    drawer_.DrawString(text, outline, 5, objectColor_, fontSize);
}

// The column's extent is what its texts really cover, measured by the drawer where it can; the
// rows' outlines otherwise.
void ObjectOverlay::finish() {
    // Rows are held only when layout_ is set, so getting past this line also guarantees the
    // pointer used below.
    if (heldCount_ == 0) return;
    const float x0 = columnLeft();
    // Starts as an empty rectangle at the first row's corner, which the loop can only widen.
    LabelRect column{x0, held_[0].y0, x0, held_[0].y0};
    for (int i = 0; i < heldCount_; ++i) {
        TextExtent extent;
        if (!drawer_.MeasureString(held_[i].text, held_[i].fontSize, &extent))
            extent = {0.0f, 0.0f, static_cast<float>(geometry_.labelWidth),
                      static_cast<float>(geometry_.lineHeight)};
        column.left = std::min(column.left, x0 + extent.left);
        column.right = std::max(column.right, x0 + extent.right);
        column.top = std::min(column.top, held_[i].y0 + extent.top);
        column.bottom = std::max(column.bottom, held_[i].y0 + extent.bottom);
    }
    // Mirrored: the column ends as far left of the box as it starts right of it.
    const float otherSide = (xl_ - static_cast<float>(lineWidth_) - 1.0f) - column.right;
    const LabelLayout::Offset offset = layout_->place(column, otherSide, yb_);
    for (int i = 0; i < heldCount_; ++i)
        drawRow(held_[i].text, x0 + offset.dx, held_[i].y0 + offset.dy, held_[i].fontSize);
    // Emptied so that a second call draws nothing twice.
    heldCount_ = 0;
}

void ObjectOverlay::box() {
    // Checked before the cast below, so only the two known values become a RECT_BOLDER_TYPE.
    if (lineType_ != RECT_BOLDER_FULL && lineType_ != RECT_BOLDER_CORNER) return;
    const __KX_RECT rect = {xl_, yb_, xr_, yt_};
    drawer_.DrawRectangleEx(rect, static_cast<RECT_BOLDER_TYPE>(lineType_), lineWidth_ / 2);
}

void ObjectOverlay::drawNameBand(const char* name, int32_t fontSize) {
    // The lower edge follows the box alone: the text is laid along the band's upper side.
    const float x0 = xl_ + static_cast<float>(lineWidth_);
    const float x1 = xr_;
    const float y0 = yt_ + static_cast<float>(lineWidth_);
    // The band's height is a sixteenth of the box's width: 10 pixels for a box 160 wide.
    const float y1 = yt_ + (xr_ - xl_) / 16.0f;
    if (!styledNameBands_) {
        const __KXPOINT outline[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        // Rows drawn earlier may have left the label style set; an unstyled band needs the default
        // back.
        if (styledText_) drawer_.SetTextStyle(TextStyle{});
        drawer_.DrawString(name, outline, 5, nameColor_, fontSize);
        return;
    }
    // Placed like a label column of its own, which stays over its box where it can.
    LabelLayout::Offset offset{0.0f, 0.0f};
    if (layout_ != nullptr) {
        TextExtent extent;
        if (!drawer_.MeasureString(name, fontSize, &extent)) extent = {0.0f, 0.0f, x1 - x0, y1 - y0};
        const LabelRect band{x0 + extent.left, y0 + extent.top, x0 + extent.right,
                             y0 + extent.bottom};
        // The 0 for the other side means that the band's alternative place is no sideways shift at
        // all.
        offset = layout_->place(band, 0.0f, yb_);
    }
    const float dx = offset.dx, dy = offset.dy;
    const __KXPOINT outline[5] = {
        {x0 + dx, y0 + dy}, {x1 + dx, y0 + dy}, {x1 + dx, y1 + dy}, {x0 + dx, y1 + dy},
        {x0 + dx, y0 + dy}};
    drawer_.SetTextStyle(labelText_);
    drawer_.DrawString(name, outline, 5, nameColor_, fontSize);
}
