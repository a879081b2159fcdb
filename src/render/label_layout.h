#pragma once

#include "render/column_cells.h"
#include "render/label_rect.h"

#include <cstdint>
#include <vector>

// Where the label columns of one frame go when the port keeps them inside the window
// (KX_LABEL_KEEP_INSIDE) or apart from each other (KX_LABEL_APART). The port keeps one and starts
// it again every frame; the columns placed so far are kept in storage reused from frame to frame.
class LabelLayout {
public:
    struct Offset {
        float dx, dy;
    };

    // flags: KX_LABEL_* bits; only the placement bits count.
    void beginFrame(uint32_t flags, int32_t windowWidth, int32_t windowHeight);
    // The same within `bounds` (a video rectangle's drawing area, in window pixels).
    void beginFrame(uint32_t flags, const LabelRect& bounds);
    // Whether columns are placed at all this frame.
    bool active() const { return keepInside_ || apart_; }

    // The offset that moves `column` where it goes, and the column is kept as placed. `otherSide`
    // is the horizontal offset that puts the column on the other side of its box; `boxBottom`
    // the box's lower edge, which the column can hang from instead of its top.
    Offset place(const LabelRect& column, float otherSide, float boxBottom);

    // Relative to the bounds' top left corner.
    const std::vector<LabelRect>& placed() const { return placed_; }

private:
    Offset keptInside(const LabelRect& column, float otherSide, float boxBottom) const;
    float apartShift(const LabelRect& column);
    bool fitsVertically(float top, float height) const;

    bool keepInside_ = false;
    bool apart_ = false;
    float width_ = 0;
    float height_ = 0;
    float left_ = 0;  // the bounds' top left corner: columns are placed relative to it
    float top_ = 0;
    std::vector<LabelRect> placed_;
    ColumnCells cells_;  // placed_ again, indexed for the apart placement
};
