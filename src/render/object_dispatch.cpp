/*
 * Turns an object's centre and half sizes into a window rectangle.
 */
#include "render/object_dispatch.h"

#include "drawer/pixel_truncation.h"

__KX_RECT placedBox(const ObjectPlacement& p, float sx, float sy) {
    const int32_t cx = p.nCenterX, cy = p.nCenterY, hw = p.nHalfWidth, hh = p.nHalfHeight;
    const auto cut = [](int32_t analysis, float scale) {
        return static_cast<float>(truncateToInt32(static_cast<float>(analysis) * scale));
    };
    // Filled as left, lower, right, upper: y grows downwards, so cy + hh is lower.
    return {cut(cx - hw, sx), cut(cy + hh, sy), cut(cx + hw, sx), cut(cy - hh, sy)};
}
