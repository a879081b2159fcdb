#include "text/text_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct WorkingPoint {
    float x;
    float y;
};

struct Side {
    WorkingPoint first;
    WorkingPoint second;
    double angle;  // of the vector from the second end to the first, in radians
};

bool findSide(const __KXPOINT* points, int32_t count, Side* side) {
    const int32_t m = std::min(count, kMaxTextPoints);
    for (int32_t i = 0; i + 1 < m; ++i) {
        const WorkingPoint a{points[i].x, -points[i].y};
        const WorkingPoint b{points[i + 1].x, -points[i + 1].y};
        const double dx = a.x - b.x;
        const double dy = a.y - b.y;
        if (std::sqrt(dx * dx + dy * dy) > 0) {
            *side = {a, b, std::atan2(dy, dx)};
            return true;
        }
    }
    return false;
}

// The direction D (-180 to 180) turned into the rotation R, and whether the text is stacked:
// text along a side is never upside down, and a side within about 30 degrees of the vertical
// gets upright characters stacked one below the other.
void chooseMode(int64_t direction, TextPlacement* placement) {
    placement->stacked = (direction >= 61 && direction <= 119) ||
                         (direction >= -120 && direction <= -61);
    if (direction >= 0 && direction <= 60)
        placement->rotation = direction;
    else if (direction >= 61 && direction <= 119)
        placement->rotation = (direction + 270) % 360;
    else if (direction >= 120 || direction <= -121)
        placement->rotation = direction + 180;
    else if (direction >= -120 && direction <= -61)
        placement->rotation = (direction + 450) % 360;
    else
        placement->rotation = direction + 360;
    placement->step = placement->stacked ? (placement->rotation + 270) % 360
                                         : placement->rotation % 360;
}

WorkingPoint chooseAnchor(const Side& side, bool stacked) {
    if (stacked) return side.second.y > side.first.y ? side.second : side.first;
    return side.second.x < side.first.x ? side.second : side.first;
}

// Room left between the side and the window edge the text grows toward.
int64_t roomToEdge(const Side& side, bool stacked, int32_t windowWidth, int32_t windowHeight) {
    if (stacked) {
        const int64_t right = truncateToInt64(std::max(side.first.x, side.second.x));
        return static_cast<int64_t>(windowWidth) - right;
    }
    const int64_t lower = std::llabs(truncateToInt64(std::min(side.first.y, side.second.y)));
    return static_cast<int64_t>(windowHeight) - lower;
}

}  // namespace

int64_t truncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN + 1;
    return static_cast<int64_t>(value);
}

bool placeText(const __KXPOINT* points, int32_t count, int32_t lineHeight, int32_t windowWidth,
               int32_t windowHeight, TextPlacement* placement) {
    Side side;
    if (!findSide(points, count, &side)) return false;
    const int64_t direction = truncateToInt64((180.0 * side.angle) / kPi) % 360;
    chooseMode(direction, placement);
    const WorkingPoint anchor = chooseAnchor(side, placement->stacked);
    placement->anchorX = anchor.x;
    placement->anchorY = anchor.y;
    if (2 * static_cast<int64_t>(lineHeight) >
        roomToEdge(side, placement->stacked, windowWidth, windowHeight)) {
        // Along the side this lifts the text by one line; stacked it moves the column left.
        const int64_t away = (placement->rotation + (placement->stacked ? 180 : 90)) % 360;
        placement->anchorX = static_cast<float>(anchor.x + lineHeight * std::cos(away * kPi / 180));
        placement->anchorY = static_cast<float>(anchor.y + lineHeight * std::sin(away * kPi / 180));
    }
    return true;
}
