/*
 * Hit tests for rectangles and polygons, keeping no state between calls. A rectangle needs only
 * strict comparisons per axis. For a polygon, pointInRegion copies the raw array into a vector and
 * PtInPolygon sums signed edge crossings, taking each side from isLeft.
 */
#include "drawer/region_tests.h"

#include "drawer/pixel_truncation.h"

#include <new>

namespace {

// A value equal to either bound, or a NaN, gives false.
bool strictlyBetween(float value, float a, float b) {
    return (a < value && value < b) || (b < value && value < a);
}

}  // namespace

int32_t pointInRect(const __KX_RECT* rect, __KXPOINT point) {
    if (rect == nullptr) return 0;
    return strictlyBetween(point.x, rect->left, rect->right) &&
                   strictlyBetween(point.y, rect->top, rect->bottom)
               ? 1
               : 0;
}

// Saturating, so a cross product beyond the int32 range keeps its sign.
int32_t isLeft(__KXPOINT p0, __KXPOINT p1, __KXPOINT p2) {
    const float cross = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    return truncateToInt32(cross);
}

bool PtInPolygon(__KXPOINT point, const std::vector<__KXPOINT>& vertices) {
    int winding = 0;
    // Written as i + 1 so an empty vector cannot wrap size() - 1.
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
        const __KXPOINT& from = vertices[i];
        const __KXPOINT& to = vertices[i + 1];
        // Edges are half-open in y: one from 0 to 10 counts at y = 0 but not at 10, so a vertex
        // joining two rising edges counts once.
        if (from.y <= point.y) {
            if (to.y > point.y && isLeft(from, to, point) > 0) ++winding;
        } else {
            if (to.y <= point.y && isLeft(from, to, point) < 0) --winding;
        }
    }
    return winding != 0;
}

int32_t pointInRegion(const __KXPOINT* points, int32_t count, __KXPOINT point) {
    if (points == nullptr || count <= 0) return 0;
    try {
        const std::vector<__KXPOINT> vertices(points, points + count);
        return PtInPolygon(point, vertices) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
