#pragma once

#include "kestrix.h"

#include <cstdint>

// Window pixels, origin top left, y growing downward.
struct __KXPOINT {
    float x;
    float y;
};
static_assert(sizeof(__KXPOINT) == 8, "__KXPOINT is 8 bytes");

// Producers put the larger y into bottom; no operation requires left <= right or top <= bottom.
struct __KX_RECT {
    float left;
    float bottom;
    float right;
    float top;
};
static_assert(sizeof(__KX_RECT) == 16, "__KX_RECT is 16 bytes");
static_assert(offsetof(__KX_RECT, bottom) == 4 && offsetof(__KX_RECT, right) == 8 &&
                  offsetof(__KX_RECT, top) == 12,
              "__KX_RECT members are left, bottom, right, top");

struct __KX_PEN {
    int32_t nLineWidth;
    __KX_COLOR stColor;
};

// A blended line's look: its own width in pixels and colour, each end at its own opacity
// (0 transparent .. 1 opaque), the opacity going linearly from one end to the other.
struct LineInk {
    __KX_COLOR color;
    float width;
    float startAlpha;
    float endAlpha;
};

enum RECT_BOLDER_TYPE : int32_t {
    RECT_BOLDER_FULL = 0,
    RECT_BOLDER_CORNER = 1,
};
static_assert(sizeof(RECT_BOLDER_TYPE) == 4, "RECT_BOLDER_TYPE is held in 32 bits");

// Where a text drawn along a horizontal upper side would put pixels (glyphs, plate, outline),
// relative to that side's first point, in window pixels with y down.
struct TextExtent {
    float left, top, right, bottom;
};
