/*
 * Feeds motion grids to a data unit, lets it draw into a real OpenGL window and compares the lines
 * that come out, in window pixels. A grid goes in through inputGrids, drawFrame brackets the draw
 * with the feedback capture, and the captured lines are turned into segments counted from the top
 * left. Fixed grids check the geometry and colour, and tables of cases check the line type, the
 * choice among stored records and the enabling. The last table takes the exported functions
 * instead of the unit's methods.
 */
#include "motion_fixtures.h"
#include "support/gl_port.h"
#include "support/gl_segments.h"
#include "unit/kx_data_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Segments = std::vector<Segment>;
// 255 / 256: a full red channel comes out just below 1.
constexpr float kRed = 0.99609375f;

// A port draws into a real 800 x 600 window through its own OpenGL drawer.
class MotionOnGl : public ::testing::Test {
protected:
    // A fresh unit does not draw motion, so it is enabled here for the tests that use `unit`.
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        unit.Enable(kTypeIndexMotion, 1);
    }

    // Lines of one frame as the host draws it, in window pixels from the top left.
    Segments drawFrame(uint32_t pts, uint32_t frameNo) {
        // Only what is drawn between begin and end is captured, so the draw has to stand between
        // them. OpenGL counts y upward, hence the window height for turning the lines over.
        capture.begin();
        unit.DrawPTS(gl.display(), gl.handlePtr(), pts, frameNo);
        capture.end();
        return topDownSegments(capture, gl.height());
    }

    // Declared before the unit, so it is destroyed after it and the window outlives whatever the
    // unit still holds.
    GlWindow gl{800, 600};
    CKXDataUnit unit{0};
    FeedbackCapture capture;
};

// Segments are x1, y1, x2, y2. An outline starts at the bottom left and runs along the bottom, up
// the right side, back along the top and down the left side; the comparisons depend on this order.
const Segments kWholeWindowOutline = {
    {0, 600, 800, 600}, {800, 600, 800, 0}, {800, 0, 0, 0}, {0, 0, 0, 600}};
// Each side keeps a quarter at either end, 200 of 800 pixels across and 150 of 600 down, and its
// middle half stays open. That makes eight segments, in the same order round the window.
const Segments kWholeWindowCorners = {
    {0, 600, 200, 600}, {600, 600, 800, 600}, {800, 600, 800, 450}, {800, 150, 800, 0},
    {800, 0, 600, 0},   {200, 0, 0, 0},       {0, 0, 0, 150},       {0, 450, 0, 600}};

}  // namespace

TEST_F(MotionOnGl, TwoByTwoGridOutlinesItsMarkedCellsInRed) {
    // Frame 40, PTS 400, 2 rows and 2 columns. Cells are 400 x 300 pixels, and the two marked ones
    // are the top left and the bottom right.
    ASSERT_EQ(inputGrids(unit, {{40, 400, 2, 2, {1, 0, 0, 1}}}, 40), 0);

    const Segments lines = drawFrame(400, 40);

    // {0, 300, 400, 0} and {400, 600, 800, 300} as left, bottom, right, top.
    EXPECT_EQ(lines, (Segments{{0, 300, 400, 300}, {400, 300, 400, 0}, {400, 0, 0, 0},
                               {0, 0, 0, 300}, {400, 600, 800, 600}, {800, 600, 800, 300},
                               {800, 300, 400, 300}, {400, 300, 400, 600}}));
    for (const auto& line : capture.lines) {
        for (const FeedbackVertex& end : {line.a, line.b}) {
            EXPECT_NEAR(end.r, kRed, 1e-6);
            EXPECT_NEAR(end.g, 0.0f, 1e-6);
            EXPECT_NEAR(end.b, 0.0f, 1e-6);
        }
    }
}

struct BorderCase {
    int lineType;
    const Segments* lines;
};

// MotionOnGl is a gtest Test already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class MotionBorderOnGl : public MotionOnGl, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(MotionBorderOnGl, FollowsTheLineType) {
    unit.SetShapeLineType(kTypeIndexMotion, GetParam().lineType);
    ASSERT_EQ(inputGrids(unit, {{1, 1, 1, 1, {1}}}, 1), 0);

    EXPECT_EQ(drawFrame(1, 1), *GetParam().lines);
}

// Type 1 alone gives the corners; 2 and 7 fall back to the full outline of type 0.
INSTANTIATE_TEST_SUITE_P(, MotionBorderOnGl,
                         ::testing::Values(BorderCase{0, &kWholeWindowOutline},
                                           BorderCase{1, &kWholeWindowCorners},
                                           BorderCase{2, &kWholeWindowOutline},
                                           BorderCase{7, &kWholeWindowOutline}));

TEST_F(MotionOnGl, OnlyCellBytesOfExactlyOneAreOutlined) {
    // A test for non-zero would outline three cells. Only the second byte is exactly 1, so the one
    // outline spans pixels 200 to 400.
    ASSERT_EQ(inputGrids(unit, {{1, 1, 1, 4, {2, 1, 255, 0}}}, 1), 0);

    EXPECT_EQ(drawFrame(1, 1),
              (Segments{{200, 600, 400, 600}, {400, 600, 400, 0}, {400, 0, 200, 0},
                        {200, 0, 200, 600}}));
}

TEST_F(MotionOnGl, ThreeColumnGridEndsShortOfTheRightEdge) {
    // The marked third column starts at 2 x 2730 = 5460 units, pixel 533.2, drawn at 533.
    ASSERT_EQ(inputGrids(unit, {{1, 1, 1, 3, {0, 0, 1}}}, 1), 0);

    // 8192 / 3 = 2730 units a column: the last ends at 8190, pixel 799.8, drawn at 799.
    EXPECT_EQ(drawFrame(1, 1), (Segments{{533, 600, 799, 600}, {799, 600, 799, 0},
                                         {799, 0, 533, 0}, {533, 0, 533, 600}}));
}

// Which stored record a frame draws. Record k of a case marks cell k of a 1 x 4 grid, which
// spans the pixels 200k to 200(k + 1).
struct SelectionCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> records;  // frame number, PTS
    uint32_t frameNo;
    uint32_t pts;
    int drawn;  // -1: nothing
};

class MotionSelectionOnGl : public MotionOnGl,
                            public ::testing::WithParamInterface<SelectionCase> {};

// A record may be up to 50 frames from the frame drawn and up to 50 ticks from its PTS, both
// limits included. Among those within reach the smallest PTS distance wins.
TEST_P(MotionSelectionOnGl, DrawsTheNearestRecordInTheFrameWindow) {
    const SelectionCase& c = GetParam();
    std::vector<HostGrid> grids;
    uint32_t newest = 0;
    for (size_t k = 0; k < c.records.size(); ++k) {
        // Four cells, so a case can hold at most four records: cells[k] is written for each of
        // them.
        HostGrid grid{c.records[k].first, c.records[k].second, 1, 4, {0, 0, 0, 0}};
        grid.cells[k] = 1;
        grids.push_back(grid);
        newest = std::max(newest, grid.frameNo);
    }
    ASSERT_EQ(inputGrids(unit, grids, static_cast<int>(newest)), 0);
    // Makes sure the store kept them all, so that a record not drawn was passed over by the
    // selection and not lost on input.
    ASSERT_EQ(storedGrids(unit.motionStore()).size(), grids.size());

    const Segments lines = drawFrame(c.pts, c.frameNo);

    if (c.drawn < 0) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // Four lines are the outline of one cell, so exactly one record was drawn; the x range then
    // tells which. For record 1 it is 200 to 400.
    ASSERT_EQ(lines.size(), 4u);
    for (const Segment& s : lines) {
        EXPECT_GE(std::min(s.x1, s.x2), 200 * c.drawn);
        EXPECT_LE(std::max(s.x1, s.x2), 200 * (c.drawn + 1));
    }
}

// PTS distances go round the 16-bit circle: from 65530 to 10 is 16 ticks, which beats the 30 from
// 40 to 10, while 65000 is 546 away and too far. With 502 and 498 around 500 both are 2 away and
// the first record stays.
INSTANTIATE_TEST_SUITE_P(
    , MotionSelectionOnGl,
    ::testing::Values(
        SelectionCase{"FrameBelowWindow", {{1000, 500}}, 949, 500, -1},
        SelectionCase{"FrameAtWindowStart", {{1000, 500}}, 950, 500, 0},
        SelectionCase{"SameFrame", {{1000, 500}}, 1000, 500, 0},
        SelectionCase{"FrameAtWindowEnd", {{1000, 500}}, 1050, 500, 0},
        SelectionCase{"FrameAboveWindow", {{1000, 500}}, 1051, 500, -1},
        SelectionCase{"PtsAtTolerance", {{1000, 550}}, 1000, 500, 0},
        SelectionCase{"PtsBeyondTolerance", {{1000, 551}}, 1000, 500, -1},
        SelectionCase{"NearerPtsWins", {{1000, 503}, {1000, 498}}, 1000, 500, 1},
        SelectionCase{"TieGoesToTheOlder", {{1000, 502}, {1000, 498}}, 1000, 500, 0},
        SelectionCase{"NearerPtsOutsideFrameWindowIgnored", {{1000, 520}, {1060, 500}}, 1000,
                      500, 0},
        SelectionCase{"PtsWrapsBelowZero", {{1000, 65530}}, 1000, 10, 0},
        SelectionCase{"PtsWrapsTooFar", {{1000, 65000}}, 1000, 10, -1},
        SelectionCase{"PtsWrapsAboveTop", {{1000, 10}}, 1000, 65530, 0},
        SelectionCase{"WrappedNearerThanDirect", {{1000, 40}, {1000, 65530}}, 1000, 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionOnGl, FreshUnitDrawsNothingUntilMotionIsEnabled) {
    CKXDataUnit fresh(0);
    // Fed once, while motion is still off. The unit keeps the grid, so the last draw shows it
    // without new input.
    ASSERT_EQ(inputGrids(fresh, {{1, 1, 1, 1, {1}}}, 1), 0);
    auto linesOf = [&] {
        capture.begin();
        fresh.DrawPTS(gl.display(), gl.handlePtr(), 1, 1);
        capture.end();
        return capture.lines.size();
    };
    EXPECT_EQ(linesOf(), 0u);
    fresh.Enable(kTypeIndexIntl, 1);
    EXPECT_EQ(linesOf(), 0u);
    // The last argument is 0, yet this call turns motion on; the four lines are the outline of the
    // one cell.
    fresh.EnableEx(kTypeIndexMotion, INTL_CLASS_FACE, 0);
    EXPECT_EQ(linesOf(), 4u);
}

// The host's road: a port fed through the exported functions and drawn by KX_Draw_PTS.
struct HostEnableCase {
    const char* name;
    std::function<void(int port)> settings;
    size_t lines;
};

class MotionHostEnable : public MotionOnGl, public ::testing::WithParamInterface<HostEnableCase> {
};

TEST_P(MotionHostEnable, DecidesWhetherTheGridIsDrawn) {
    constexpr int kPort = 7;
    OpenPort port(kPort, nothingEnabled());
    ASSERT_TRUE(port.ok());
    // Kept in a variable, because the packed buffer points to its cells and they must still exist
    // when the port reads them.
    const std::vector<HostGrid> grids{{300, 900, 1, 1, {1}}};
    const auto buffer = packGrids(grids);
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_MOTION, buffer.data(), 24, 300), 0);
    // Applied after the input, so each case settles what becomes of a grid the port has already
    // taken.
    GetParam().settings(kPort);

    capture.begin();
    EXPECT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), 900, 300), 0);
    capture.end();
    port.close();

    EXPECT_EQ(capture.lines.size(), GetParam().lines);
}

// KX_SetEnable draws the grid for 1 but not for 2, whereas KX_SetEnableEx does so even with 0 as
// its last argument.
INSTANTIATE_TEST_SUITE_P(
    , MotionHostEnable,
    ::testing::Values(
        HostEnableCase{"NothingSet", [](int) {}, 0},
        HostEnableCase{"Enabled", [](int p) { KX_SetEnable(p, KX_DATATYPE_MOTION, 1); }, 4},
        HostEnableCase{"EnableValueTwo", [](int p) { KX_SetEnable(p, KX_DATATYPE_MOTION, 2); },
                       0},
        HostEnableCase{"EnabledEx",
                       [](int p) { KX_SetEnableEx(p, KX_DATATYPE_MOTION, INTL_CLASS_FACE, 0); },
                       4},
        HostEnableCase{"ObjectsEnabledOnly",
                       [](int p) { KX_SetEnable(p, KX_DATATYPE_INTL, 1); }, 0},
        HostEnableCase{"EnabledThenDisabled",
                       [](int p) {
                           KX_SetEnable(p, KX_DATATYPE_MOTION, 1);
                           KX_SetEnable(p, KX_DATATYPE_MOTION, 0);
                       },
                       0},
        HostEnableCase{"EnabledThenReset",
                       [](int p) {
                           // Enabled first, so that the empty picture is due to the reset. Zero
                           // lines do not tell whether the reset dropped the grid or the setting.
                           KX_SetEnable(p, KX_DATATYPE_MOTION, 1);
                           KX_Reset(p, KX_DATATYPE_MOTION);
                       },
                       0}),
    [](const auto& info) { return std::string(info.param.name); });
