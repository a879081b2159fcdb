// Blended lines and filled triangles: where the drawer puts their vertices (whole pixels, y up,
// as DrawLine's), the alphas they carry, how the list groups them into runs, and that a frame
// without them records nothing of them.
#include "drawer_on_gl.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using BlendedShapes = DrawerOnGl;

constexpr __KX_COLOR kOrange = {1.0f, 0.5f, 0.0f};

// Each case is checked at two stages: the segments that reach OpenGL for position, and the
// recorded vertices for alpha and colour.
TEST_F(BlendedShapes, LineVerticesAreDrawLinesWithEachEndsAlpha) {
    struct Case {
        __KXPOINT start, end;
        float startAlpha, endAlpha;
        Segment expected;  // y up truncated, then back down: 600 - trunc(600 - y)
        float a1, a2;      // alphas as recorded
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Truncation goes toward zero after y is flipped: y 20.2 gives 600 - trunc(579.8) = 21, and y
    // -40.6 gives 600 - trunc(640.6) = -40. Alphas are held to 0..1, so -1 is recorded as 0 and 3
    // as 1; NaN is recorded as 0.
    const std::vector<Case> cases = {
        {{10.7f, 20.2f}, {100.0f, 20.2f}, 1.0f, 0.25f, {10, 21, 100, 21}, 1.0f, 0.25f},
        {{0.99f, 399.5f}, {699.9f, 0.5f}, 0.5f, 0.5f, {0, 400, 699, 1}, 0.5f, 0.5f},
        {{-20.9f, -40.6f}, {30.0f, 300.0f}, -1.0f, 3.0f, {-20, -40, 30, 300}, 0.0f, 1.0f},
        {{5.0f, 5.0f}, {50.0f, 5.0f}, nan, 0.75f, {5, 5, 50, 5}, 0.0f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.expected.x1 << "," << c.expected.y1);
        const LineInk ink = {kOrange, 4.0f, c.startAlpha, c.endAlpha};
        std::vector<CKXDrawList::ShapeVertex> recorded;
        const auto lines = linesOf([&] {
            drawer->DrawBlendedLine(c.start, c.end, ink);
            // Copied inside the drawing, because linesOf submits what was recorded once this
            // function returns.
            recorded = drawer->recorded().shapeVertices();
        });
        EXPECT_EQ(lines, std::vector<Segment>{c.expected});
        ASSERT_EQ(recorded.size(), 2u);
        EXPECT_EQ(recorded[0].a, c.a1);
        EXPECT_EQ(recorded[1].a, c.a2);
        EXPECT_EQ(recorded[0].r, kOrange.r);
        EXPECT_EQ(recorded[1].g, kOrange.g);
    }
}

TEST_F(BlendedShapes, EveryThreePointsFillOneTriangle) {
    const __KXPOINT points[] = {{10.5f, 10.5f}, {110.9f, 10.0f}, {10.0f, 60.2f},
                                {200, 200},     {300, 200},      {250, 300},
                                {1, 1}};
    // 7 leaves one point over, which must be ignored; 2, 0 and -3 hold no whole triangle.
    for (int32_t count : {7, 6, 3, 2, 0, -3}) {
        SCOPED_TRACE(count);
        linesOf([&] { drawer->FillTriangles(points, count, kOrange, 0.5f); });
        // The sign is tested before the cast: -3 as a size_t would be a huge count, not zero.
        const size_t triangles = count > 0 ? static_cast<size_t>(count) / 3 : 0;
        ASSERT_EQ(captured().polygons.size(), triangles);
        EXPECT_TRUE(captured().lines.empty());
        if (triangles == 0) continue;
        // linesOf takes the fixture's shift off the segments it returns, but captured polygons
        // still carry it, so the bounds below subtract it.
        const FeedbackPolygon& first = captured().polygons[0];
        ASSERT_EQ(first.vertices.size(), 3u);
        // Whole pixels, y up (600 - y), shifted by the fixture's translation.
        EXPECT_NEAR(first.minX() - kShiftX, 10.0f, 1e-3);
        EXPECT_NEAR(first.maxX() - kShiftX, 110.0f, 1e-3);
        // The lowest point is y 60.2, trunc(539.8) = 539; the highest is y 10.0, exactly 590. The
        // point at 10.5 lands between them, on 589.
        EXPECT_NEAR(first.minY() - kShiftY, 539.0f, 1e-3);
        EXPECT_NEAR(first.maxY() - kShiftY, 590.0f, 1e-3);
        EXPECT_NEAR(first.vertices[0].r, kOrange.r, 1e-6);
        EXPECT_NEAR(first.vertices[0].g, kOrange.g, 1e-6);
    }
    // A null array with a valid count must draw nothing; the polygons checked next are those of
    // this capture.
    EXPECT_TRUE(linesOf([&] { drawer->FillTriangles(nullptr, 3, kOrange, 1.0f); }).empty());
    EXPECT_TRUE(captured().polygons.empty());
}

TEST_F(BlendedShapes, NothingDrawnWithoutAWidthOrASetUpFrame) {
    // Infinity and NaN need cases of their own, since a test for width <= 0 is false for both.
    for (float width : {0.0f, -2.0f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(width);
        const LineInk ink = {kOrange, width, 1.0f, 1.0f};
        EXPECT_TRUE(linesOf([&] { drawer->DrawBlendedLine({1, 1}, {50, 50}, ink); }).empty());
    }
    // The width and the point count below are valid, so only this flag can be what stops the two
    // shapes.
    drawer->bSetUp = false;
    const __KXPOINT triangle[] = {{1, 1}, {50, 1}, {1, 50}};
    linesOf([&] {
        drawer->DrawBlendedLine({1, 1}, {50, 50}, {kOrange, 2.0f, 1.0f, 1.0f});
        drawer->FillTriangles(triangle, 3, kOrange, 1.0f);
    });
    EXPECT_TRUE(captured().lines.empty());
    EXPECT_TRUE(captured().polygons.empty());
}

// Runs in drawing order: a shape joins the run before it when that is of its kind (and, for
// lines, its width), so opaque and blended lines, glyphs and fills keep their order.
TEST(BlendedShapeRuns, ShapesJoinOrStartRunsInDrawingOrder) {
    using Kind = CKXDrawList::RunKind;
    CKXDrawList list;
    list.setOrigin(100.0f, 10.0f);
    const float x[3] = {0, 10, 0}, y[3] = {0, 0, 10};
    list.addBlendedLine(0, 0, 1.0f, 10, 0, 0.5f, kOrange, 2.0f);
    list.addBlendedLine(10, 0, 0.5f, 20, 0, 0.25f, kOrange, 2.0f);
    // Same kind as the run before but width 3 instead of 2, so a new run starts.
    list.addBlendedLine(20, 0, 0.25f, 30, 0, 0.0f, kOrange, 3.0f);
    list.addTriangle(x, y, kOrange, 0.5f);
    list.addTriangle(x, y, kOrange, 0.5f);
    // The width equals that of the last blended run, yet an opaque line is another kind and its
    // vertices are stored apart from the shapes'.
    list.addLine(0, 0, 5, 5, kOrange, 3.0f);
    // Identical to the earlier triangles, but joining their run would draw it before the opaque
    // line, so it gets its own.
    list.addTriangle(x, y, kOrange, 0.5f);
    struct Expected {
        Kind kind;
        float width;
        // Both count vertices, not shapes. Blended lines and triangles index one shared array, so
        // their runs follow on: 0 + 4, 4 + 2, 6 + 6, 12 + 3. The opaque run indexes the line
        // vertices and starts at 0 again.
        uint32_t first, count;
    };
    const std::vector<Expected> expected = {{Kind::BlendedLines, 2.0f, 0, 4},
                                            {Kind::BlendedLines, 3.0f, 4, 2},
                                            {Kind::Triangles, 0.0f, 6, 6},
                                            {Kind::Lines, 3.0f, 0, 2},
                                            {Kind::Triangles, 0.0f, 12, 3}};
    // Must stop the test on a mismatch, as the loop indexes runs() by the expected size.
    ASSERT_EQ(list.runs().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.runs()[i].kind, expected[i].kind);
        EXPECT_EQ(list.runs()[i].lineWidth, expected[i].width);
        EXPECT_EQ(list.runs()[i].first, expected[i].first);
        EXPECT_EQ(list.runs()[i].count, expected[i].count);
    }
    // These count shapes across runs: three blended lines in two runs, three triangles in two
    // runs.
    EXPECT_EQ(list.blendedLineCount(), 3u);
    EXPECT_EQ(list.triangleCount(), 3u);
    EXPECT_EQ(list.lineCount(), 1u);
    // Moved by the frame's origin, as lines and glyphs are.
    EXPECT_EQ(list.shapeVertices()[7].x, 110.0f);
    // Triangle vertices start at 6, so 7 is the first triangle's second corner: (10, 0) plus the
    // origin (100, 10) is (110, 10).
    EXPECT_EQ(list.shapeVertices()[7].y, 10.0f);
    // Clearing must reset the shape counters as well as the vertices, or a reused list would
    // report shapes of the frame before.
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.shapeVertices().empty());
    EXPECT_EQ(list.blendedLineCount(), 0u);
    EXPECT_EQ(list.triangleCount(), 0u);
}

}  // namespace
