/*
 * Checks which lines the basic operations send to OpenGL: single lines, polylines, rectangles and
 * half lines. The first test looks at the raw captured vertices; the others compare the top-down
 * segments returned by linesOf, order and direction included unless a test sorts them. Counts,
 * shapes and border types outside the supported ones must give no lines.
 */
#include "drawer_on_gl.h"

#include <cmath>

using DrawerLines = DrawerOnGl;

// The vertices OpenGL receives: truncated toward zero after turning y upward (600 - y).
TEST_F(DrawerLines, DrawLineSendsTruncatedBottomUpVertices) {
    struct Case {
        __KXPOINT start, end;
        int x1, y1, x2, y2;  // OpenGL vertices, origin bottom left
    };
    // Truncation is toward zero, not down: x = -20.9 becomes -20. For y, 600 - 20.2 = 579.8 gives
    // 579 and 600 + 40.6 = 640.6 gives 640.
    const std::vector<Case> cases = {
        {{10.7f, 20.2f}, {100.0f, 20.2f}, 10, 579, 100, 579},
        {{0.99f, 399.5f}, {699.9f, 0.5f}, 0, 200, 699, 599},
        {{-20.9f, -40.6f}, {30.0f, 300.0f}, -20, 640, 30, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        // The returned segments are dropped because they are already turned top-down. The capture
        // keeps the vertices as OpenGL saw them, apart from the fixture's shift, which is
        // subtracted below.
        linesOf([&] { drawer->DrawLine(c.start, c.end); });
        ASSERT_EQ(captured().lines.size(), 1u);
        const FeedbackLine& line = captured().lines[0];
        EXPECT_NEAR(line.a.x - kShiftX, c.x1, 1e-3);
        EXPECT_NEAR(line.a.y - kShiftY, c.y1, 1e-3);
        EXPECT_NEAR(line.b.x - kShiftX, c.x2, 1e-3);
        EXPECT_NEAR(line.b.y - kShiftY, c.y2, 1e-3);
    }
}

TEST_F(DrawerLines, PolyLineStopsAtFiftyPoints) {
    std::vector<__KXPOINT> points;
    // The zigzag between y = 10 and 15 gives each segment its own coordinates, so a skipped or
    // joined point shows.
    for (int i = 0; i < 60; ++i) points.push_back({10.0f + 10 * i, 10.0f + 5 * (i % 2)});
    std::vector<Segment> expected;
    // Fifty points make 49 segments; the ten points after them are ignored without an error.
    for (int i = 0; i < 49; ++i)
        expected.push_back({10 + 10 * i, 10 + 5 * (i % 2), 20 + 10 * i, 10 + 5 * ((i + 1) % 2)});
    EXPECT_EQ(linesOf([&] { drawer->DrawPolyLine(points.data(), 60); }), expected);
    EXPECT_EQ(linesOf([&] { drawer->DrawPolyLine(points.data(), 50); }), expected);
    expected.resize(2);
    EXPECT_EQ(linesOf([&] { drawer->DrawPolyLine(points.data(), 3); }), expected);
}

TEST_F(DrawerLines, PolyLineWithoutTwoPointsDrawsNothing) {
    const __KXPOINT points[] = {{10, 10}, {20, 20}};
    for (int32_t count : {1, 0, -5}) {
        SCOPED_TRACE(count);
        EXPECT_TRUE(linesOf([&] { drawer->DrawPolyLine(points, count); }).empty());
    }
    EXPECT_TRUE(linesOf([&] { drawer->DrawPolyLine(nullptr, 5); }).empty());
}

TEST_F(DrawerLines, RectangleShapesDrawTheirSides) {
    // The members are left, bottom, right, top. Bottom is the larger number because y grows
    // downward.
    const __KX_RECT rect = {10, 100, 200, 20};
    const Segment lower = {10, 100, 200, 100};
    const Segment right = {200, 100, 200, 20};
    const Segment upper = {200, 20, 10, 20};
    const Segment left = {10, 20, 10, 100};
    // Shape 1 leaves out the lower side, 2 the left side and 3 both. The remaining sides keep
    // their order around the outline.
    const std::vector<std::pair<int32_t, std::vector<Segment>>> cases = {
        {0, {lower, right, upper, left}},
        {1, {right, upper, left}},
        {2, {lower, right, upper}},
        {3, {right, upper}},
        {4, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(linesOf([&] { drawer->DrawRectangle(rect, c.first); }), c.second);
    }
}

TEST_F(DrawerLines, RectangleExFullDrawsFourSides) {
    const std::vector<Segment> expected = {
        {0, 100, 200, 100}, {200, 100, 200, 0}, {200, 0, 0, 0}, {0, 0, 0, 100}};
    EXPECT_EQ(linesOf([&] { drawer->DrawRectangleEx({0, 100, 200, 0}, RECT_BOLDER_FULL, 9); }),
              expected);
}

// Eight strokes, a quarter of a side each, in pairs meeting at the corners.
TEST_F(DrawerLines, RectangleExCornerDrawsEightQuarterStrokes) {
    // A quarter of the 200 wide side is 50 and of the 100 high side 25, so the middle half of each
    // side stays open.
    const std::vector<Segment> expected = {
        {0, 100, 50, 100}, {150, 100, 200, 100}, {200, 100, 200, 75}, {200, 25, 200, 0},
        {200, 0, 150, 0},  {50, 0, 0, 0},        {0, 0, 0, 25},       {0, 75, 0, 100}};
    EXPECT_EQ(linesOf([&] { drawer->DrawRectangleEx({0, 100, 200, 0}, RECT_BOLDER_CORNER, 1); }),
              expected);
}

TEST_F(DrawerLines, ReversedRectangleGivesTheSameOutline) {
    const __KX_RECT ordered = {0, 100, 200, 0};
    const __KX_RECT reversed = {200, 0, 0, 100};
    for (RECT_BOLDER_TYPE border : {RECT_BOLDER_FULL, RECT_BOLDER_CORNER}) {
        SCOPED_TRACE(border);
        // Swapped corners may change where the outline starts and which way it runs, so direction
        // and order are removed before comparing.
        const auto expected = undirectedSorted(linesOf([&] {
            drawer->DrawRectangleEx(ordered, border, 3);
        }));
        EXPECT_EQ(undirectedSorted(linesOf([&] { drawer->DrawRectangleEx(reversed, border, 3); })),
                  expected);
        // Two empty results would compare equal too.
        EXPECT_FALSE(expected.empty());
    }
}

TEST_F(DrawerLines, UnknownBorderTypeDrawsNothing) {
    for (int32_t border : {2, -1, 1000}) {
        SCOPED_TRACE(border);
        EXPECT_TRUE(linesOf([&] {
            drawer->DrawRectangleEx({0, 100, 200, 0}, static_cast<RECT_BOLDER_TYPE>(border), 3);
        }).empty());
    }
}

// Quarter points are computed in single precision and truncated only when drawn.
TEST_F(DrawerLines, HalfLineDrawsTheQuarterAtEachEnd) {
    const std::vector<Segment> expected = {{0, 0, 2, 3}, {7, 8, 10, 10}};
    // Q1 = (2.5, 2.5): x 2, y 600 - 597; Q2 = (7.5, 7.5): x 7, y 600 - 592.
    EXPECT_EQ(linesOf([&] { drawer->DrawHalfLine({0, 0}, {10, 10}); }), expected);
}
