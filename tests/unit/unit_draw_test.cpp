// What one DrawPTS of a port calls and logs: set-up, objects, motion, clean-up.
#include "support/log_capture.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;
using Kinds = std::vector<DrawCall::Kind>;

// Gives the whole captured line, level prefix, full stop and newline included, because the test
// compares complete strings: enter("x") is "Info | Enter x.\n".
std::string enter(const char* name) { return std::string("Info | Enter ") + name + ".\n"; }
std::string leave(const char* name) { return std::string("Info | Leave ") + name + ".\n"; }

const char* const kObjects = "drawKXIfAttriByPTS";
const char* const kChoose = "drawKXMotionFullByPTS";
const char* const kDraw = "drawKXMotionFullData";

// A port with motion drawing enabled that holds the grid of frame 5, PTS 50.
struct DrawLogCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it must be unique and made of letters, digits and underscores only.
    const char* name;
    std::function<void(CKXDataUnit&)> draw;
    Lines lines;
};

// The frame number stays at 5, that of the stored grid, so the cases differ by PTS alone: 50 meets
// the grid, while 500 finds no candidate although the frame number still fits.
void drawAtPts(CKXDataUnit& unit, uint32_t pts) { unit.DrawPTS(nullptr, nullptr, pts, 5); }

class UnitDrawLog : public ::testing::TestWithParam<DrawLogCase> {};

TEST_P(UnitDrawLog, AreExactlyTheseInThisOrder) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexMotion, 1);
    ASSERT_EQ(inputGrid(r.unit, 5, 50, 1, 1, {1}), 0);
    // Capturing starts only now, so that nothing logged by Enable or by the grid's input gets into
    // the comparison.
    LogCapture capture;
    GetParam().draw(r.unit);
    // Compares the complete list: an extra, missing or reordered line fails the case as much as a
    // wrong one.
    EXPECT_EQ(capture.stop(), GetParam().lines);
}

// None of the cases expects a Leave line for drawKXIfAttriByPTS, since the object type is not
// enabled here. DrawNoCandidate and DrawDisabled expect the same two lines, so the log does not
// tell these two outcomes apart.
INSTANTIATE_TEST_SUITE_P(
    , UnitDrawLog,
    ::testing::Values(
        DrawLogCase{"DrawStoredGrid", [](CKXDataUnit& u) { drawAtPts(u, 50); },
                    {enter(kObjects), enter(kChoose), enter(kDraw), leave(kDraw), leave(kChoose)}},
        DrawLogCase{"DrawNoCandidate", [](CKXDataUnit& u) { drawAtPts(u, 500); },
                    {enter(kObjects), enter(kChoose)}},
        DrawLogCase{"DrawDisabled",
                    [](CKXDataUnit& u) {
                        // Undoes the Enable of the test body while the grid stays stored and the
                        // PTS still matches, so the switch alone accounts for the missing lines.
                        u.Enable(kTypeIndexMotion, 0);
                        drawAtPts(u, 50);
                    },
                    {enter(kObjects), enter(kChoose)}}),
    [](const auto& info) { return std::string(info.param.name); });

Kinds kindsOf(const RecordingDrawer& drawer) {
    Kinds kinds;
    for (const auto& call : drawer.calls) kinds.push_back(call.kind);
    return kinds;
}

// Motion drawing asks for the window rect first and scales the grid to it.
TEST(UnitRouting, MotionIsScaledToTheWindowRect) {
    RecordingUnit r(800, 600);
    r.unit.Enable(kTypeIndexMotion, 1);
    ASSERT_EQ(inputGrid(r.unit, 40, 400, 2, 2, {1, 0, 0, 1}), 0);

    r.unit.DrawPTS(nullptr, nullptr, 400, 40);

    // One RectangleEx is expected for each of the two set cells, both drawn with the one pen. The
    // window rect has to be asked for before the first rectangle, as the cell size depends on it.
    EXPECT_EQ(kindsOf(r.drawer),
              (Kinds{DrawCall::Setup, DrawCall::WindowRect, DrawCall::MakeColor,
                     DrawCall::CreatePen, DrawCall::SetPen, DrawCall::RectangleEx,
                     DrawCall::RectangleEx, DrawCall::SetPen, DrawCall::DestroyPen,
                     DrawCall::Clean}));
    const auto rects = r.drawer.of(DrawCall::RectangleEx);
    ASSERT_EQ(rects.size(), 2u);
    // The second rectangle is the cell at row 1, column 1. A cell is 800 / 2 = 400 wide and 600 /
    // 2 = 300 high, so it spans 400 to 800 across and 300 to 600 down, with y growing towards the
    // bottom.
    EXPECT_FLOAT_EQ(rects[1].rect.left, 400);
    EXPECT_FLOAT_EQ(rects[1].rect.bottom, 600);
    EXPECT_FLOAT_EQ(rects[1].rect.right, 800);
    EXPECT_FLOAT_EQ(rects[1].rect.top, 300);
    EXPECT_EQ(gridsHeld(r.unit), 1u) << "drawing keeps the grid";
}

// The motion line settings reach the grid's drawing, and the objects' do not.
TEST(UnitRouting, MotionLineSettingsChooseBorderAndWidth) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexMotion, 1);
    r.unit.SetShapeLineType(kTypeIndexMotion, 1);
    r.unit.SetShapeLineWidth(kTypeIndexMotion, 5);
    // The object type gets different values, 0 and 9, so that a mix-up of the two records would
    // show in the border or in the pen.
    r.unit.SetShapeLineType(kTypeIndexIntl, 0);
    r.unit.SetShapeLineWidth(kTypeIndexIntl, 9);
    ASSERT_EQ(inputGrid(r.unit, 0, 0, 1, 1, {1}), 0);

    r.unit.DrawPTS(nullptr, nullptr, 0, 0);

    const auto rects = r.drawer.of(DrawCall::RectangleEx);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].border, RECT_BOLDER_CORNER);
    // The configured width of 5 is looked for on the pen below; the rectangle call itself is
    // expected to carry 2.
    EXPECT_EQ(rects[0].width, 2);
    EXPECT_EQ(r.drawer.of(DrawCall::CreatePen)[0].width, 5);
}

TEST(UnitRouting, ResetOfMotionAndCleanEmptyTheGrids) {
    CKXDataUnit unit(0);
    ASSERT_EQ(inputGrid(unit, 1, 1, 1, 1, {1}), 0);
    ASSERT_EQ(inputGrid(unit, 2, 2, 1, 1, {1}), 0);
    // Resetting the other type has to succeed and still leave both grids, which shows that a reset
    // works on one type's store only.
    EXPECT_EQ(unit.Reset(kTypeIndexIntl), 0);
    EXPECT_EQ(gridsHeld(unit), 2u);
    EXPECT_EQ(unit.Reset(kTypeIndexMotion), 0);
    EXPECT_EQ(gridsHeld(unit), 0u);

    // The reset has just emptied the store, so a new grid is needed for Clean to have something to
    // remove.
    ASSERT_EQ(inputGrid(unit, 3, 3, 1, 1, {1}), 0);
    unit.Clean();
    EXPECT_EQ(gridsHeld(unit), 0u);
}

}  // namespace
