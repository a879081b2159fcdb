/*
 * Checks three geometric predicates against tables of points with known answers: strict
 * containment in a rectangle, the side of a line a point lies on, and containment in a polygon.
 * The polygon cases go through both the pointer-and-count function and the vector one, which have
 * to agree. Null or too few points have to count as outside.
 */
#include "drawer/region_tests.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const std::vector<__KXPOINT> kClosedSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
// Four points only: the side from (0, 100) back to (0, 0) is absent, and the region tests do not
// supply it.
const std::vector<__KXPOINT> kOpenSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<__KXPOINT> kClockwiseSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};

}  // namespace

TEST(RegionTests, PointInRectIsStrictlyInsideInEitherOrder) {
    struct Case {
        __KXPOINT point;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {{100, 50}, 1}, {{0.5f, 99.5f}, 1},              // inside
        {{0, 50}, 0},   {{200, 50}, 0}, {{100, 0}, 0}, {{100, 100}, 0},  // on the border
        {{250, 50}, 0}, {{100, -1}, 0},                  // outside
    };
    const __KX_RECT ordered = {0, 100, 200, 0};
    // The same rectangle with both pairs of bounds swapped.
    const __KX_RECT reversed = {200, 0, 0, 100};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(pointInRect(&ordered, c.point), c.expected);
        EXPECT_EQ(pointInRect(&reversed, c.point), c.expected);
    }
    EXPECT_EQ(pointInRect(nullptr, {100, 50}), 0);
}

// The cross product in single precision, truncated toward zero; beyond int32 it keeps its sign.
TEST(RegionTests, IsLeftTruncatesTheCrossProduct) {
    struct Case {
        __KXPOINT p0, p1, p2;
        int32_t expected;
    };
    // For (10, 10), (20, 30), (0, 40) the product is 10 * 30 - (-10) * 20 = 500; 100000 * 100000
    // is 1e10, past int32, hence INT_MAX.
    const std::vector<Case> cases = {
        {{0, 0}, {10, 0}, {5, 5}, 50},
        {{0, 0}, {10, 0}, {5, -5}, -50},
        {{0, 0}, {10, 0}, {20, 0}, 0},
        {{0, 0}, {1, 0}, {0.3f, 0.5f}, 0},   // 0.5
        {{0, 0}, {1, 0}, {0.3f, -0.5f}, 0},  // -0.5
        {{0, 0}, {1, 0}, {0, 1.75f}, 1},
        {{10, 10}, {20, 30}, {0, 40}, 500},
        {{0, 0}, {100000, 0}, {0, 100000}, INT_MAX},
        {{0, 0}, {100000, 0}, {0, -100000}, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p2.x << "," << c.p2.y);
        EXPECT_EQ(isLeft(c.p0, c.p1, c.p2), c.expected);
    }
}

// At (50, 20) the right side, running from y 0 to 100, has the point on its left and counts 1. At
// (-10, 20) the left side, running back down, takes that 1 away. Inside the clockwise square the
// winding is -1, which still has to return 1.
TEST(RegionTests, PointInRegionByWindingNumber) {
    struct Case {
        const char* name;
        const std::vector<__KXPOINT>* region;
        __KXPOINT point;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"inside", &kClosedSquare, {50, 20}, 1},
        {"inside, clockwise", &kClockwiseSquare, {50, 20}, 1},
        {"left of the square", &kClosedSquare, {-10, 20}, 0},
        {"left of the square, clockwise", &kClockwiseSquare, {-10, 20}, 0},
        {"right of the square", &kClosedSquare, {150, 50}, 0},
        {"above the square", &kClosedSquare, {50, -20}, 0},
        // Without its closing edge the region lets the left side in.
        {"left of the open square", &kOpenSquare, {-10, 20}, 1},
        {"above the open square", &kOpenSquare, {50, -20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointInRegion(c.region->data(), static_cast<int32_t>(c.region->size()), c.point),
                  c.expected);
        EXPECT_EQ(PtInPolygon(c.point, *c.region), c.expected == 1);
    }
}

TEST(RegionTests, TooFewPointsAreNoRegion) {
    // The array itself holds five points, so the count alone decides here.
    for (int32_t count : {0, -1, 1}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(pointInRegion(kClosedSquare.data(), count, {0, 0}), 0);
    }
    EXPECT_EQ(pointInRegion(nullptr, 5, {50, 20}), 0);
    EXPECT_FALSE(PtInPolygon({0, 0}, {}));
    EXPECT_FALSE(PtInPolygon({0, 0}, {{0, 0}}));
}
