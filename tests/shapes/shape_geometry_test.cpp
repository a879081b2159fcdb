// The plane rules under the counts and fills, as tables: inside or on a zone, how a move
// crosses a wire, and the triangles of a zone's fill covering it exactly.
#include "shapes/shape_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using Ring = std::vector<KX_POINT_F>;

// With y down, (0, 0) is the top left corner and the points run clockwise on screen.
const Ring kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A bar 30 wide and 10 high along the top, with a column 10 wide going down on the left to y = 30.
// The corner at (10, 10) is the reflex one, and the area is 300 + 200 = 500.
const Ring kL = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};

struct PointCase {
    const char* name;
    Ring zone;
    KX_POINT_F point;
    bool inside;
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << c.name; }

// Points on an edge or a corner belong to the zone, but (10.0001, 5) does not, so no tolerance may
// be that wide. (-5, 0) lies level with two corners and the edge between them, where a careless
// ray count goes wrong. In the ring that goes round twice, a ray from (5, 5) meets two edges, an
// even number, so the point is outside.
const PointCase kPoints[] = {
    {"Inside", kSquare, {5, 5}, true},
    {"Outside", kSquare, {15, 5}, false},
    {"OnAnEdge", kSquare, {10, 5}, true},
    {"OnTheTopEdge", kSquare, {5, 0}, true},
    {"OnACorner", kSquare, {0, 10}, true},
    {"InTheRowOfACorner", kSquare, {-5, 0}, false},
    {"InTheLsNotch", kL, {20, 20}, false},
    {"InTheLsFoot", kL, {20, 5}, true},
    {"OnTheLsInnerCorner", kL, {10, 10}, true},
    {"JustOffAnEdge", kSquare, {10.0001f, 5}, false},
    {"TwiceRoundIsOutsideByEvenOdd", {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}}, {5, 5}, false},
};

class ZonePoints : public testing::TestWithParam<PointCase> {};

TEST_P(ZonePoints, AreInsideByEvenOddOrOnAnEdge) {
    const PointCase& c = GetParam();
    EXPECT_EQ(pointInZone(c.zone.data(), c.zone.size(), c.point), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZonePoints, testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    KX_POINT_F from, to;
    Crossing crossing;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

// The wire runs from (0, 0) to (10, 0): its right-hand side, seen on screen with y down, is
// below it (y > 0).
const MoveCase kMoves[] = {
    {"UpwardIsIn", {5, 5}, {5, -5}, Crossing::In},
    {"DownwardIsOut", {5, -5}, {5, 5}, Crossing::Out},
    {"StoppingOnTheWire", {5, 5}, {5, 0}, Crossing::None},
    {"LeavingTheWire", {5, 0}, {5, -5}, Crossing::None},
    {"ThroughItsEnd", {10, 5}, {10, -5}, Crossing::None},
    {"BesideIt", {15, 5}, {15, -5}, Crossing::None},
    {"AlongIt", {-5, 0}, {15, 0}, Crossing::None},
    {"Slanted", {-1, 1}, {11, -1}, Crossing::In},
};

class WireMoves : public testing::TestWithParam<MoveCase> {};

// The wire is the same for each case and the move varies. A move that starts or ends on the wire,
// or passes through its end, counts as no crossing. The slanted move starts and ends beyond the
// wire's ends but meets y = 0 at x = 5, so it is In.
TEST_P(WireMoves, CrossRightToLeftInLeftToRightOut) {
    const MoveCase& c = GetParam();
    EXPECT_EQ(crossingOf({0, 0}, {10, 0}, c.from, c.to), c.crossing);
}

INSTANTIATE_TEST_SUITE_P(Cases, WireMoves, testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// The shoelace sum. Index j trails i and starts at the last point, which closes the ring; an empty
// ring gives 0. For kSquare the terms add up to 200, so the area is 100. The absolute value makes
// the direction of the points irrelevant.
double areaOf(const Ring& ring) {
    double area = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        area += double(ring[j].x) * ring[i].y - double(ring[i].x) * ring[j].y;
    return std::fabs(area) / 2;
}

struct FillCase {
    const char* name;
    Ring zone;
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

// Same outline and area with the points in the other direction, because the fill must not depend
// on which way round a zone was drawn.
Ring reversed(Ring ring) { return Ring(ring.rbegin(), ring.rend()); }

// Ten corners 36 degrees apart, with radius 100 at even steps and 40 at odd ones, so the five
// inner corners are reflex. Rounding keeps the coordinates whole: step 1 is (32, 24).
Ring star() {
    Ring ring;
    for (int i = 0; i < 10; ++i) {
        const double angle = i * 3.14159265358979 / 5, r = i % 2 ? 40 : 100;
        ring.push_back({float(std::round(r * std::cos(angle))), float(std::round(r * std::sin(angle)))});
    }
    return ring;
}

// Runs along the top and comes back from right to left, going down to y = 50 and up to y = 10 ten
// times: (100, 50), (95, 10), (90, 50) and so on. That makes 23 points, of which the ten at y = 10
// are reflex.
Ring comb() {  // teeth downward: many reflex corners
    Ring ring = {{0, 0}, {100, 0}};
    for (int t = 9; t >= 0; --t) {
        ring.push_back({float(10 * t + 10), 50});
        ring.push_back({float(10 * t + 5), 10});
    }
    ring.push_back({0, 50});
    return ring;
}

// The last two cases have a corner that encloses no area, one in the middle of a straight side and
// one given twice; the fill must get past both without losing any of the square.
const FillCase kFills[] = {
    {"Square", kSquare},
    {"SquareTheOtherWayRound", reversed(kSquare)},
    {"L", kL},
    {"LTheOtherWayRound", reversed(kL)},
    {"Star", star()},
    {"Comb", comb()},
    {"CollinearPoints", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"ARepeatedPoint", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
};

class ZoneFills : public testing::TestWithParam<FillCase> {};

TEST_P(ZoneFills, CoverTheZoneExactlyWithTrianglesInsideIt) {
    const Ring& zone = GetParam().zone;
    const std::vector<uint32_t> triangles = triangulateZone(zone.data(), zone.size());
    ASSERT_EQ(triangles.size() % 3, 0u);
    // A simple ring of n points splits into n - 2 triangles of three indices each, so a square
    // gives at most 6. It is an upper limit because a straight or repeated corner may need no
    // triangle.
    EXPECT_LE(triangles.size(), 3 * (zone.size() - 2));
    double covered = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const KX_POINT_F a = zone[triangles[t]], b = zone[triangles[t + 1]], c = zone[triangles[t + 2]];
        // This sum and the test of the middle below work together: a gap lowers the sum, an
        // overlap raises it, and a triangle across a notch has its middle outside the zone.
        covered += areaOf({a, b, c});
        const KX_POINT_F middle = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        EXPECT_TRUE(pointInZone(zone.data(), zone.size(), middle)) << "triangle " << t / 3;
    }
    // The tolerance grows with the zone: for the L, with its area of 500, it is 0.0005.
    EXPECT_NEAR(covered, areaOf(zone), 1e-6 * areaOf(zone));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneFills, testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

// The first and third sides cross at (5, 5). The two halves run in opposite directions, so areaOf
// would give 0 and coverage cannot be checked; what is left is the limit of 3 * (4 - 2) = 6
// indices.
TEST(ZoneFills, ACrossedRingGetsNoMoreThanItsEars) {
    const Ring bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const std::vector<uint32_t> triangles = triangulateZone(bowtie.data(), bowtie.size());
    EXPECT_LE(triangles.size(), 6u);
}

}  // namespace
