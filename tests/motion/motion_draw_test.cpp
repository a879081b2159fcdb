/*
 * Draws motion grids onto a recording drawer and checks the calls that come out: the pens made,
 * set and destroyed, and the outline of each marked cell. Some tests put a grid into MotionFrame's
 * store for a frame and draw that frame; others call drawKXMotionFullData directly, to pass grids
 * the store never keeps or to use a drawer of their own. Cells are laid out in analysis units,
 * 8192 across and 8192 down, with a whole number of units per cell, and then scaled to the window.
 */
#include "motion_fixtures.h"

#include <gtest/gtest.h>

namespace {

using Kinds = std::vector<DrawCall::Kind>;
// This is 255 / 256, so full red comes out slightly below 1.
constexpr float kRed = 0.99609375f;

Kinds kindsOf(const RecordingDrawer& drawer) {
    Kinds kinds;
    for (const auto& call : drawer.calls) kinds.push_back(call.kind);
    return kinds;
}

std::vector<__KX_RECT> rectanglesOf(const RecordingDrawer& drawer) {
    std::vector<__KX_RECT> rects;
    for (const auto& call : drawer.of(DrawCall::RectangleEx)) rects.push_back(call.rect);
    return rects;
}

// A wrong count ends only this helper and not the test that called it; it still keeps the loop
// from reading past the shorter list.
void expectRects(const std::vector<__KX_RECT>& actual, const std::vector<__KX_RECT>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(actual[i].left, expected[i].left);
        EXPECT_FLOAT_EQ(actual[i].bottom, expected[i].bottom);
        EXPECT_FLOAT_EQ(actual[i].right, expected[i].right);
        EXPECT_FLOAT_EQ(actual[i].top, expected[i].top);
    }
}

std::vector<uint8_t> lastCellMarked(size_t count) {
    std::vector<uint8_t> cells(count, 0);
    cells.back() = 1;
    return cells;
}

}  // namespace

// The port asks for the window rect before this (UnitRouting.MotionIsScaledToTheWindowRect).
TEST(MotionDraw, RedPenIsMadeSetRestoredAndDestroyedAroundTheCells) {
    MotionFrame frame(800, 600);
    // Cells are given row by row, so the marked ones are the top left and the bottom right. A cell
    // of 4096 units is 400 by 300 pixels in this window, and y grows downwards.
    ASSERT_EQ(inputGrids(frame.store, {{40, 400, 2, 2, {1, 0, 0, 1}}}, 40), 0);

    ASSERT_TRUE(frame.draw(40, 400));

    const RecordingDrawer& drawer = frame.drawer;
    // The whole order matters: the red pen is set before the first outline, and the previous pen
    // is back before the red one is destroyed, so the drawer is never left with a destroyed pen.
    EXPECT_EQ(kindsOf(drawer),
              (Kinds{DrawCall::MakeColor, DrawCall::CreatePen, DrawCall::SetPen,
                     DrawCall::RectangleEx, DrawCall::RectangleEx, DrawCall::SetPen,
                     DrawCall::DestroyPen}));
    const DrawCall pen = drawer.of(DrawCall::CreatePen)[0];
    EXPECT_EQ(pen.width, 2);
    EXPECT_FLOAT_EQ(pen.color.r, kRed);
    EXPECT_FLOAT_EQ(pen.color.g, 0.0f);
    EXPECT_FLOAT_EQ(pen.color.b, 0.0f);
    const auto setPens = drawer.of(DrawCall::SetPen);
    EXPECT_FALSE(setPens[0].nullPen);
    EXPECT_FLOAT_EQ(setPens[0].color.r, kRed);
    EXPECT_TRUE(setPens[1].nullPen);  // the recording drawer's saved pen
    EXPECT_EQ(drawer.pensAlive, 0);

    expectRects(rectanglesOf(drawer), {{0, 300, 400, 0}, {400, 600, 800, 300}});
    for (const auto& call : drawer.of(DrawCall::RectangleEx)) {
        EXPECT_EQ(call.border, RECT_BOLDER_FULL);
        EXPECT_EQ(call.width, 1);
    }
    // Drawing does not use the grid up; it stays stored for another draw.
    EXPECT_EQ(storedFrames(frame.store), (std::vector<uint32_t>{40}));
}

// A grid, the window it is drawn in and the outlines expected, in drawing order. Cell sizes are
// rounded down: 8192 / 3 gives 2730 units, so three columns end at 8190, two units short of the
// edge, and the remainder is not shared out.
struct GeometryCase {
    const char* name;
    int width;
    int height;
    HostGrid grid;
    std::vector<__KX_RECT> rects;
};

class MotionGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(MotionGeometry, OutlinesEachMarkedCell) {
    const GeometryCase& c = GetParam();
    MotionFrame frame(c.width, c.height);
    ASSERT_EQ(inputGrids(frame.store, {c.grid}, 0), 0);

    ASSERT_TRUE(frame.draw(0, 0));

    expectRects(rectanglesOf(frame.drawer), c.rects);
}

// In a window of 8192 x 8192 pixels one analysis unit is one pixel.
INSTANTIATE_TEST_SUITE_P(
    , MotionGeometry,
    ::testing::Values(
        GeometryCase{"ThreeColumnsEndTwoUnitsShort", 8192, 8192, {0, 0, 1, 3, {1, 1, 1}},
                     {{0, 8192, 2730, 0}, {2730, 8192, 5460, 0}, {5460, 8192, 8190, 0}}},
        GeometryCase{"ThreeRowsEndTwoUnitsShort", 8192, 8192, {0, 0, 3, 1, {1, 1, 1}},
                     {{0, 2730, 8192, 0}, {0, 5460, 8192, 2730}, {0, 8190, 8192, 5460}}},
        GeometryCase{"CellsInRowOrder", 8192, 8192, {0, 0, 2, 3, {0, 0, 1, 1, 0, 0}},
                     {{5460, 4096, 8190, 0}, {0, 8192, 2730, 4096}}},
        GeometryCase{"NeighboursAreNotMerged", 800, 600, {0, 0, 1, 2, {1, 1}},
                     {{0, 600, 400, 0}, {400, 600, 800, 0}}},
        GeometryCase{"OneUnitCells", 8192, 8192,
                     {0, 0, 1, 8192, lastCellMarked(8192)},
                     {{8191, 8192, 8192, 0}}},
        GeometryCase{"ZeroSizedWindowStillDraws", 0, 0, {0, 0, 1, 2, {1, 1}},
                     {{0, 0, 0, 0}, {0, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The outline's border width is half the pen's width, rounded towards zero: 5 gives 2, 3 gives 1
// and -3 gives -1. Line type 1 selects corners and the other values tried, negative ones included,
// give a full rectangle.
struct PenCase {
    int lineType;
    int lineWidth;
    RECT_BOLDER_TYPE border;
    int borderWidth;
};

class MotionPenSettings : public ::testing::TestWithParam<PenCase> {};

TEST_P(MotionPenSettings, ChooseBorderAndWidth) {
    const PenCase& c = GetParam();
    MotionFrame frame;
    ASSERT_EQ(inputGrids(frame.store, {{0, 0, 1, 1, {1}}}, 0), 0);

    ASSERT_TRUE(frame.draw(0, 0, {c.lineType, c.lineWidth}));

    const auto rects = frame.drawer.of(DrawCall::RectangleEx);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].border, c.border);
    EXPECT_EQ(rects[0].width, c.borderWidth);
    EXPECT_EQ(frame.drawer.of(DrawCall::CreatePen)[0].width, c.lineWidth);
}

INSTANTIATE_TEST_SUITE_P(, MotionPenSettings,
                         ::testing::Values(PenCase{0, 2, RECT_BOLDER_FULL, 1},
                                           PenCase{1, 2, RECT_BOLDER_CORNER, 1},
                                           PenCase{2, 2, RECT_BOLDER_FULL, 1},
                                           PenCase{7, 2, RECT_BOLDER_FULL, 1},
                                           PenCase{-1, 2, RECT_BOLDER_FULL, 1},
                                           PenCase{1, 5, RECT_BOLDER_CORNER, 2},
                                           PenCase{0, 3, RECT_BOLDER_FULL, 1},
                                           PenCase{0, 0, RECT_BOLDER_FULL, 0},
                                           PenCase{0, -3, RECT_BOLDER_FULL, -1}));

// Grids the store never keeps, handed to the drawing directly: nothing is read or drawn.
struct UnusableGrid {
    const char* name;
    int32_t rows;
    int32_t cols;
};

class MotionUnusableGrid : public ::testing::TestWithParam<UnusableGrid> {};

// The array has four cells whatever the grid claims, so a size accepted by mistake could also read
// past its end.
TEST_P(MotionUnusableGrid, DrawsNothing) {
    RecordingDrawer drawer;
    const uint8_t cells[4] = {1, 1, 1, 1};

    drawKXMotionFullData(drawer, kMotionPortDefaults, GetParam().rows, GetParam().cols, cells,
                         1.0f, 1.0f);

    EXPECT_TRUE(drawer.calls.empty());
}

// Checking the product alone would not do: -2 x -2 is 4, and 65536 x 65537 is 65536 once wrapped
// to 32 bits. With 8193 columns a cell would be 8192 / 8193 = 0 units wide.
INSTANTIATE_TEST_SUITE_P(, MotionUnusableGrid,
                         ::testing::Values(UnusableGrid{"ZeroRows", 0, 2},
                                           UnusableGrid{"ZeroColumns", 2, 0},
                                           UnusableGrid{"BothNegative", -2, -2},
                                           UnusableGrid{"NegativeColumns", 2, -2},
                                           UnusableGrid{"ProductWrapsPositive", 65536, 65537},
                                           UnusableGrid{"CellsBelowOneUnit", 1, 8193}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MotionDraw, NullCellsDrawNothing) {
    RecordingDrawer drawer;
    drawKXMotionFullData(drawer, kMotionPortDefaults, 2, 2, nullptr, 1.0f, 1.0f);
    EXPECT_TRUE(drawer.calls.empty());
}

// A drawer whose pens cannot be made, as when memory runs out.
class PenlessDrawer : public RecordingDrawer {
public:
    __KX_PEN* CreateDrawPen(int32_t, int32_t, __KX_COLOR) override { return nullptr; }
};

TEST(MotionDraw, NoPenDrawsNoOutlines) {
    PenlessDrawer drawer;
    const uint8_t cells[1] = {1};

    drawKXMotionFullData(drawer, kMotionPortDefaults, 1, 1, cells, 1.0f, 1.0f);

    // Looks at the drawing calls and not at the whole list, since other calls, such as making the
    // colour, may come before the pen fails. No SetPen means the previous pen was left in place.
    EXPECT_TRUE(drawer.drawing().empty());
    EXPECT_TRUE(drawer.of(DrawCall::SetPen).empty());
}

// Counts the outlines and keeps the last, instead of recording a million calls.
class OutlineCounter : public RecordingDrawer {
public:
    // Does not call the base class, so outlines stay out of the recorded calls, while the pen
    // calls are still recorded for the checks on them.
    void DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE, int32_t) override {
        ++outlines;
        last = rect;
    }
    int64_t outlines = 0;
    __KX_RECT last{};
};

// 1024 x 1024 cells are 1,048,576, and a quarter of that is 262,144, or 256 full rows of 1024. The
// outlines therefore stop after row 255, whose top is at 255 x 8 = 2040 units.
TEST(MotionDraw, AGridFinerThanItsWindowOutlinesTheFirstCellsUpToTheLimit) {
    OutlineCounter drawer;
    const int32_t side = 1024;  // four times the limit, every cell moving
    const std::vector<uint8_t> cells(static_cast<size_t>(side) * side, 1);

    drawKXMotionFullData(drawer, kMotionPortDefaults, side, side, cells.data(), 1.0f, 1.0f);

    EXPECT_EQ(drawer.outlines, kMaxOutlinedCells);
    // Row by row: the last outline is the end of row 255 (cells 8 analysis units high).
    EXPECT_FLOAT_EQ(drawer.last.top, 255.0f * 8.0f);
    EXPECT_FLOAT_EQ(drawer.last.right, 8192.0f);
    // Stopping at the limit must not skip the clean-up: one SetPen sets the red pen, and the
    // second puts the old one back before the red one is destroyed.
    EXPECT_EQ(drawer.of(DrawCall::SetPen).size(), 2u) << "the previous pen is restored";
    EXPECT_EQ(drawer.of(DrawCall::DestroyPen).size(), 1u);
}
