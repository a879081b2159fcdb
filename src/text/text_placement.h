#pragma once

#include "drawlist/draw_types.h"

#include <cstdint>

// Where and how a label is drawn along its outline. Angles are whole degrees, counter-clockwise
// in the working frame: window coordinates with y negated, so that y points up.
struct TextPlacement {
    bool stacked = false;   // characters one below the other instead of along the side
    int64_t rotation = 0;   // R: rotation of the text
    int64_t step = 0;       // E: direction from one stacked character to the next
    float anchorX = 0.0f;   // Q in the working frame
    float anchorY = 0.0f;
};

// At most this many outline points are looked at.
constexpr int32_t kMaxTextPoints = 32;

// Picks the first side of positive length among the first kMaxTextPoints points, the mode and
// rotation from its direction, and the anchor, moved by one line when the text would come within
// two lines of the window's lower edge (along the side) or right edge (stacked). False when no
// side has a positive length.
bool placeText(const __KXPOINT* points, int32_t count, int32_t lineHeight, int32_t windowWidth,
               int32_t windowHeight, TextPlacement* placement);

// Truncates toward zero; NaN gives 0 and values beyond the 64-bit range are held at its ends.
int64_t truncateToInt64(double value);
