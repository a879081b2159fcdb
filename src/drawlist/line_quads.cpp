/*
 * Widens a line into a quad by moving both ends half the width along the minor axis.
 */
#include "drawlist/line_quads.h"

#include <cmath>

LineQuad lineQuad(float x1, float y1, float x2, float y2, float width) {
    const float half = width / 2.0f;
    LineQuad quad;
    // From (0, 0) to (10, 2) at width 4 the corners are (0, -2), (10, 0), (10, 4), (0, 2).
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        quad = {{x1, x2, x2, x1}, {y1 - half, y2 - half, y2 + half, y1 + half}};
    } else {
        quad = {{x1 + half, x2 + half, x2 - half, x1 - half}, {y1, y2, y2, y1}};
    }
    return quad;
}
