#include "drawer/linux_drawer.h"
#include "drawer/pixel_truncation.h"
#include "drawer/region_tests.h"

#include <cmath>

namespace {

constexpr double kThirtyDegrees = 0.5235987755982988;
constexpr int32_t kMarkArrowLength = 10;

enum ArrowMode : int32_t { kRightOrInward = 0, kLeftOrOutward = 1, kBoth = 2 };

struct Mark {
    __KXPOINT p;
    __KXPOINT q;
};

// The segment of half length h across the middle of A-B, perpendicular to it. Direction marks
// round the angle to single precision before taking its sine and cosine; region marks do not.
template <typename Angle>
Mark perpendicularMark(__KXPOINT a, __KXPOINT b, int32_t h) {
    const __KXPOINT m = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
    const float hf = static_cast<float>(h);
    if (a.x == b.x) return {{a.x - hf, m.y}, {a.x + hf, m.y}};
    const float k = (a.y - b.y) / (a.x - b.x);
    const double hd = h;
    if (k > 0) {
        const Angle theta = std::atan(static_cast<double>(k));
        const double sine = std::sin(static_cast<double>(theta));
        const double cosine = std::cos(static_cast<double>(theta));
        return {{static_cast<float>(m.x + hd * sine), static_cast<float>(m.y - hd * cosine)},
                {static_cast<float>(m.x - hd * sine), static_cast<float>(m.y + hd * cosine)}};
    }
    if (k < 0) {
        const Angle theta = std::atan(-static_cast<double>(k));
        const double sine = std::sin(static_cast<double>(theta));
        const double cosine = std::cos(static_cast<double>(theta));
        return {{static_cast<float>(m.x - hd * sine), static_cast<float>(m.y - hd * cosine)},
                {static_cast<float>(m.x + hd * sine), static_cast<float>(m.y + hd * cosine)}};
    }
    const float above = m.y - hf;
    return {{m.x, above}, {m.x, above + 2.0f * hf}};
}

__KXPOINT truncatedPoint(double x, double y) {
    return {static_cast<float>(truncateToInt32(x)), static_cast<float>(truncateToInt32(y))};
}

}  // namespace

// Two strokes from the head, 30 degrees either side of the way back to the tail; no shaft.
void CLinuxDrawer::DrawArrow(__KXPOINT tail, __KXPOINT head, int32_t headLength) {
    if (tail.x == head.x && tail.y == head.y) return;
    const float dy = tail.y - head.y;
    const float dx = tail.x - head.x;
    // dx == 0 gives an infinite slope: a vertical arrow at +-90 degrees.
    const double theta = std::atan(static_cast<double>(dy) / static_cast<double>(dx));
    const double back = (head.x > tail.x ? -1.0 : 1.0) * static_cast<double>(headLength);
    const __KXPOINT end1 = truncatedPoint(head.x + back * std::cos(theta - kThirtyDegrees),
                                          head.y + back * std::sin(theta - kThirtyDegrees));
    const __KXPOINT end2 = truncatedPoint(head.x + back * std::cos(theta + kThirtyDegrees),
                                          head.y + back * std::sin(theta + kThirtyDegrees));
    DrawLine(head, end1);
    DrawLine(head, end2);
}

// Right and left are as seen on screen (y down), facing from start to end.
void CLinuxDrawer::DrawDirection(__KXPOINT start, __KXPOINT end, int32_t arrowMode,
                                 int32_t halfLength) {
    const Mark mark = perpendicularMark<float>(start, end, halfLength);
    DrawLine(mark.p, mark.q);
    bool qOnTheRight;
    if (start.x == end.x)
        qOnTheRight = start.y > end.y;
    else
        qOnTheRight = end.x > start.x;
    const __KXPOINT right = qOnTheRight ? mark.q : mark.p;
    const __KXPOINT left = qOnTheRight ? mark.p : mark.q;
    if (arrowMode != kLeftOrOutward) DrawArrow(left, right, kMarkArrowLength);
    if (arrowMode != kRightOrInward) DrawArrow(right, left, kMarkArrowLength);
}

// The mark sits on the first edge; its arrow points into or out of the region.
void CLinuxDrawer::DrawRegionDirection(const __KXPOINT* points, int32_t count, int32_t arrowMode,
                                       int32_t halfLength) {
    if (points == nullptr || count < 2) return;
    const Mark mark = perpendicularMark<double>(points[0], points[1], halfLength);
    DrawLine(mark.p, mark.q);
    if (arrowMode == kBoth) {
        DrawArrow(mark.p, mark.q, kMarkArrowLength);
        DrawArrow(mark.q, mark.p, kMarkArrowLength);
        return;
    }
    const bool headAtP =
        (arrowMode == kRightOrInward && pointInRegion(points, count, mark.p) == 1) ||
        (arrowMode == kLeftOrOutward && pointInRegion(points, count, mark.q) == 1);
    if (headAtP)
        DrawArrow(mark.q, mark.p, kMarkArrowLength);
    else
        DrawArrow(mark.p, mark.q, kMarkArrowLength);
}
