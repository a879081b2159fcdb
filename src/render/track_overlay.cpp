#include "render/track_overlay.h"

#include "drawer/pixel_truncation.h"
#include "render/overlay_common.h"

#include <algorithm>

namespace {

constexpr float kOldestAlpha = 0.25f;
// Points handed to the drawer a call: a whole track of the longest tracks a port allows.
constexpr size_t kPiece = 32;

// As placedBox cuts a box's sides: the track's end meets the box it leads to.
__KXPOINT placed(const TrackPoint& point, float sx, float sy) {
    const auto cut = [](int32_t analysis, float scale) {
        return wholePixel(windowPixels(static_cast<float>(analysis), scale));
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
    // A track's points in pieces of kPiece, each piece starting at the last one's end.
    __KXPOINT placedPoints[kPiece];
    float alphas[kPiece];
    for (size_t first = 0; first + 1 < count; first += kPiece - 1) {
        const size_t n = std::min(kPiece, count - first);
        for (size_t k = 0; k < n; ++k) {
            const size_t i = first + k;
            placedPoints[k] = placed(points[i], sx, sy);
            alphas[k] = i + 1 == count ? 1.0f : kOldestAlpha + step * static_cast<float>(i);
        }
        drawer.DrawBlendedPolyLine(placedPoints, alphas, static_cast<int32_t>(n), colour, width);
    }
}
