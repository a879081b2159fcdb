/*
 * Checks where arrow heads, direction marks and region marks land. Most tests pass a drawing call
 * to linesOf and compare the segments that reached OpenGL, in whole pixels and in drawing order. A
 * mark is expected first, followed by two strokes for each arrow, and arrowHeads depends on that
 * order. The last test replaces DrawLine instead, to see the points before they are truncated.
 */
#include "drawer_on_gl.h"

#include <string>

namespace {

struct ArrowCase {
    __KXPOINT tail, head;
    int32_t length;
    std::vector<Segment> expected;
};

// The first vertex of every arrow stroke: strokes come in pairs after the mark itself.
std::vector<std::pair<int, int>> arrowHeads(const std::vector<Segment>& lines) {
    std::vector<std::pair<int, int>> heads;
    // Index 0 is the mark, so five lines give the pairs (1, 2) and (3, 4). A stroke without a
    // partner is skipped here; the size checks in the tests catch it.
    for (size_t i = 1; i + 1 < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].x1, lines[i + 1].x1);
        EXPECT_EQ(lines[i].y1, lines[i + 1].y1);
        heads.push_back({lines[i].x1, lines[i].y1});
    }
    return heads;
}

// Mark ends are truncated only after y is turned upward, so the two axes round differently:
// (57.07, 42.93) comes back as (57, 43), since 600 - 42.93 = 557.07 drops to 557. Heads are listed
// in drawing order.
struct MarkCase {
    const char* name;
    __KXPOINT a, b;
    int32_t mode, halfLength;
    Segment mark;  // as drawn: x truncated, y = 600 - trunc(600 - y)
    std::vector<std::pair<int, int>> heads;
};

}  // namespace

using DirectionMarks = DrawerOnGl;

// Ends are computed in double and truncated toward zero before they are drawn.
TEST_F(DirectionMarks, ArrowHeadIsTwoStrokesAtThirtyDegrees) {
    // A stroke of 10 runs 8.66 back from the tip and 5 sideways. In double that 5 falls a hair
    // short: beside y = 0 it truncates to 4 and -4, while added to 50 it rounds to 55. An arrow
    // without length has no direction and draws nothing.
    const std::vector<ArrowCase> cases = {
        {{0, 0}, {100, 0}, 10, {{100, 0, 91, 4}, {100, 0, 91, -4}}},
        {{70, 50}, {30, 50}, 10, {{30, 50, 38, 45}, {30, 50, 38, 55}}},
        // Vertical: the slope is infinite, the angle -90 degrees.
        {{100, 80}, {100, 120}, 10, {{100, 120, 95, 111}, {100, 120, 105, 111}}},
        {{0, 0}, {0, 0}, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.head.x << "," << c.head.y);
        EXPECT_EQ(linesOf([&] { drawer->DrawArrow(c.tail, c.head, c.length); }), c.expected);
    }
}

TEST_F(DirectionMarks, DirectionMarkCrossesTheMiddleWithArrowsToTheSides) {
    // Right and left are those of someone walking from a to b on a screen whose y grows downward:
    // going from (0, 100) to (200, 100), right is (100, 120). Mode 0 puts a head on the right, 1
    // on the left, 2 and the unknown 7 on both.
    const std::vector<MarkCase> cases = {
        {"rightward, right", {0, 100}, {200, 100}, 0, 20, {100, 80, 100, 120}, {{100, 120}}},
        {"rightward, left", {0, 100}, {200, 100}, 1, 20, {100, 80, 100, 120}, {{100, 80}}},
        {"rightward, both", {0, 100}, {200, 100}, 2, 20, {100, 80, 100, 120},
         {{100, 120}, {100, 80}}},
        {"rightward, other mode", {0, 100}, {200, 100}, 7, 20, {100, 80, 100, 120},
         {{100, 120}, {100, 80}}},
        {"leftward, right", {200, 100}, {0, 100}, 0, 20, {100, 80, 100, 120}, {{100, 80}}},
        {"downward, right", {50, 0}, {50, 100}, 0, 20, {30, 50, 70, 50}, {{30, 50}}},
        {"downward, left", {50, 0}, {50, 100}, 1, 20, {30, 50, 70, 50}, {{70, 50}}},
        {"downward, both", {50, 0}, {50, 100}, 2, 20, {30, 50, 70, 50}, {{30, 50}, {70, 50}}},
        {"upward, right", {50, 100}, {50, 0}, 0, 20, {30, 50, 70, 50}, {{70, 50}}},
        // P = (57.07, 42.93), Q = (42.93, 57.07)
        {"down and right, right", {0, 0}, {100, 100}, 0, 10, {57, 43, 42, 58}, {{42, 58}}},
        // P = (42.93, 42.93), Q = (57.07, 57.07)
        {"up and right, right", {0, 100}, {100, 0}, 0, 10, {42, 43, 57, 58}, {{57, 58}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines =
            linesOf([&] { drawer->DrawDirection(c.a, c.b, c.mode, c.halfLength); });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.mark);
        EXPECT_EQ(lines.size(), 1 + 2 * c.heads.size());
        EXPECT_EQ(arrowHeads(lines), c.heads);
    }
}

// The stroke ends of the rightward mode-0 arrow: its head points down at (100, 120).
TEST_F(DirectionMarks, DirectionArrowStrokes) {
    // Unlike mark ends, stroke ends are truncated before y is turned: 120 - 8.66 = 111.34 becomes
    // 111, where the other order would give 112.
    const std::vector<Segment> expected = {
        {100, 80, 100, 120}, {100, 120, 95, 111}, {100, 120, 105, 111}};
    EXPECT_EQ(linesOf([&] { drawer->DrawDirection({0, 100}, {200, 100}, 0, 20); }), expected);
}

TEST_F(DirectionMarks, RegionMarkPointsIntoOrOutOfTheRegion) {
    // The first point is repeated to close the square. The mark sits on the first edge, whose
    // middle is (50, 0).
    const std::vector<__KXPOINT> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const std::vector<__KXPOINT> edgeOnly = {{0, 0}, {100, 0}};
    struct Case {
        const char* name;
        const std::vector<__KXPOINT>* region;
        int32_t mode;
        std::vector<std::pair<int, int>> heads;
    };
    // The unknown mode 5 acts like 0 here, whereas DrawDirection draws both heads for an unknown
    // mode.
    const std::vector<Case> cases = {
        {"inward", &square, 0, {{50, 20}}},
        {"outward", &square, 1, {{50, -20}}},
        {"both", &square, 2, {{50, 20}, {50, -20}}},
        {"other mode", &square, 5, {{50, 20}}},
        // A lone edge has no inside: mode 0 finds P outside and points at Q.
        {"inward, lone edge", &edgeOnly, 0, {{50, 20}}},
        {"outward, lone edge", &edgeOnly, 1, {{50, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = linesOf([&] {
            drawer->DrawRegionDirection(c.region->data(), static_cast<int32_t>(c.region->size()),
                                        c.mode, 20);
        });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], (Segment{50, -20, 50, 20}));
        EXPECT_EQ(lines.size(), 1 + 2 * c.heads.size());
        EXPECT_EQ(arrowHeads(lines), c.heads);
    }
}

TEST_F(DirectionMarks, RegionWithoutAnEdgeDrawsNothing) {
    const __KXPOINT points[] = {{0, 0}, {100, 0}};
    // The pointer is valid in this loop, so the count alone must stop the drawing; the null
    // pointer is tried below with a usable count.
    for (int32_t count : {1, 0, -3}) {
        SCOPED_TRACE(count);
        EXPECT_TRUE(linesOf([&] { drawer->DrawRegionDirection(points, count, 0, 20); }).empty());
    }
    EXPECT_TRUE(linesOf([&] { drawer->DrawRegionDirection(nullptr, 5, 0, 20); }).empty());
}

namespace {

// Keeps the unrounded points of every line the drawer's operations ask for.
class LineRecorder : public CLinuxDrawer {
public:
    // DrawDirection reaches DrawLine through the virtual call, so recording here needs neither a
    // window nor an OpenGL context.
    void DrawLine(__KXPOINT start, __KXPOINT end) override { lines.push_back({start, end}); }
    std::vector<std::pair<__KXPOINT, __KXPOINT>> lines;
};

}  // namespace

// Mark ends are single-precision points H pixels from the middle, before any truncation.
TEST(DirectionMarkPoints, MarkEndsLieHalfLengthFromTheMiddle) {
    LineRecorder drawer;
    drawer.DrawDirection({0, 0}, {100, 100}, 0, 10);
    ASSERT_EQ(drawer.lines.size(), 3u);
    const auto& mark = drawer.lines[0];
    // Each axis moves by 10 / sqrt(2) = 7.0710678 from the middle (50, 50).
    EXPECT_NEAR(mark.first.x, 57.0710678f, 1e-4);
    EXPECT_NEAR(mark.first.y, 42.9289322f, 1e-4);
    EXPECT_NEAR(mark.second.x, 42.9289322f, 1e-4);
    EXPECT_NEAR(mark.second.y, 57.0710678f, 1e-4);
    EXPECT_EQ(drawer.lines[1].first.x, mark.second.x);  // the head sits on Q itself
    EXPECT_EQ(drawer.lines[1].first.y, mark.second.y);
}
