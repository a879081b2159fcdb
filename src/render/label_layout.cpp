#include "render/label_layout.h"

#include "kestrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Columns set apart keep one pixel between them.
constexpr float kGap = 1.0f;

LabelRect moved(const LabelRect& r, float dx, float dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The offset along one axis that brings [low, high] within [0, limit]; the low end wins when it
// does not fit.
float shiftInside(float low, float high, float limit) {
    if (high > limit) {
        const float shift = limit - high;
        return low + shift < 0 ? -low : shift;
    }
    return low < 0 ? -low : 0.0f;
}

}  // namespace

void LabelLayout::beginFrame(uint32_t flags, int32_t windowWidth, int32_t windowHeight) {
    beginFrame(flags, {0.0f, 0.0f, static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
}

void LabelLayout::beginFrame(uint32_t flags, const LabelRect& bounds) {
    keepInside_ = (flags & KX_LABEL_KEEP_INSIDE) != 0;
    apart_ = (flags & KX_LABEL_APART) != 0;
    width_ = bounds.right - bounds.left;
    height_ = bounds.bottom - bounds.top;
    left_ = bounds.left;
    top_ = bounds.top;
    placed_.clear();
    if (apart_) cells_.clear(width_, kGap);
}

LabelLayout::Offset LabelLayout::place(const LabelRect& windowColumn, float otherSide,
                                       float windowBoxBottom) {
    // Offsets do not depend on where the bounds start.
    const LabelRect column = moved(windowColumn, -left_, -top_);
    const float boxBottom = windowBoxBottom - top_;
    Offset offset{0.0f, 0.0f};
    if (keepInside_) offset = keptInside(column, otherSide, boxBottom);
    if (apart_) {
        const LabelRect inside = moved(column, offset.dx, offset.dy);
        offset.dy += apartShift(inside);
    }
    try {
        placed_.push_back(moved(column, offset.dx, offset.dy));
        if (apart_) cells_.add(placed_.back());
    } catch (...) {
        // Out of memory: later columns may not see this one.
    }
    return offset;
}

LabelLayout::Offset LabelLayout::keptInside(const LabelRect& column, float otherSide,
                                            float boxBottom) const {
    Offset offset{0.0f, 0.0f};
    // Past the right edge: the box's left side if the column fits there, else pushed inside.
    if (column.right > width_ && column.left + otherSide >= 0 && column.right + otherSide <= width_)
        offset.dx = otherSide;
    else
        offset.dx = shiftInside(column.left, column.right, width_);
    // Past the top: hanging from the box's lower edge upward if it fits, else pushed inside.
    const float underBox = boxBottom - column.bottom;
    if (column.top < 0 && fitsVertically(column.top + underBox, column.bottom - column.top))
        offset.dy = underBox;
    else
        offset.dy = shiftInside(column.top, column.bottom, height_);
    return offset;
}

bool LabelLayout::fitsVertically(float top, float height) const {
    return top >= 0 && top + height <= height_;
}

// The shift to the nearest top, upward or downward, at which the column meets no column placed
// before it, among its own and one gap past each placed column; downward on a tie. With
// KEEP_INSIDE only tops inside the window count, and the column stays where it is when there is
// none, or when its edges are not all finite.
float LabelLayout::apartShift(const LabelRect& column) {
    if (!std::isfinite(column.left) || !std::isfinite(column.top) ||
        !std::isfinite(column.right) || !std::isfinite(column.bottom))
        return 0.0f;
    const float height = column.bottom - column.top;
    // Each search gives up once what it finds can no longer be chosen: outside the window with
    // KEEP_INSIDE, or, upward, further than the place found downward.
    const float inf = std::numeric_limits<float>::infinity();
    const float down = cells_.freeTopDown(column, keepInside_ ? height_ : inf);
    const bool downOk = !keepInside_ || fitsVertically(down, height);
    if (downOk && down == column.top) return 0.0f;
    const float up =
        cells_.freeTopUp(column, keepInside_ ? 0.0f : -inf, downOk ? down - column.top : inf);
    const bool upOk = !keepInside_ || fitsVertically(up, height);
    if (downOk && (!upOk || down - column.top <= column.top - up)) return down - column.top;
    if (upOk) return up - column.top;
    return 0.0f;
}
