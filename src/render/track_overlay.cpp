#include "render/track_overlay.h"

#include "drawer/pixel_truncation.h"
#include "render/overlay_common.h"

namespace {

constexpr float kOldestAlpha = 0.25f;

// As placedBox cuts a box's sides: the track's end meets the box it leads to.
__KXPOINT placed(const TrackPoint& point, float sx, float sy) {
    const auto cut = [](int32_t analysis, float scale) {
        return static_cast<float>(
            truncateToInt32(windowPixels(static_cast<float>(analysis), scale)));
    };
    return {cut(point.x, sx), cut(point.y, sy)};
}

}  // namespace

void drawTrack(IBaseDrawer& drawer, const TrackPoint* points, size_t count, uint32_t dwColor,
               float width, float sx, float sy) {
    if (points == nullptr || count < 2) return;
    const __KX_COLOR colour =
        drawer.MakeColor(dwColor & 0xFF, (dwColor >> 8) & 0xFF, (dwColor >> 16) & 0xFF);
    const float step = (1.0f - kOldestAlpha) / static_cast<float>(count - 1);
    __KXPOINT from = placed(points[0], sx, sy);
    for (size_t i = 1; i < count; ++i) {
        const __KXPOINT to = placed(points[i], sx, sy);
        const float fromAlpha = kOldestAlpha + step * static_cast<float>(i - 1);
        const float toAlpha = i + 1 == count ? 1.0f : kOldestAlpha + step * static_cast<float>(i);
        drawer.DrawBlendedLine(from, to, {colour, width, fromAlpha, toAlpha});
        from = to;
    }
}
