/*
 * Checks which work a unit hands to its drawer for a frame and which stored data survives a reset
 * or clean. Most tests fill and enable a RecordingUnit, draw once, and then compare the recorded
 * drawer calls or the captured log lines. The log shows which drawing routines were entered and in
 * which order, even if they draw nothing; the recorded calls show what reached the drawer.
 */
#include "support/log_capture.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string kEnterObjects = "Info | Enter drawKXIfAttriByPTS.\n";
const std::string kLeaveObjects = "Info | Leave drawKXIfAttriByPTS.\n";
const std::string kEnterMotion = "Info | Enter drawKXMotionFullByPTS.\n";

// Both types are enabled, yet exactly two calls are expected: Draw, unlike DrawPTS, leads to no
// object or motion drawing.
TEST(UnitRouting, DrawOnlySetsUpAndClosesTheDrawer) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexIntl, 1);
    r.unit.Enable(kTypeIndexMotion, 1);
    // The variable only lends its address, and 0x1234 below is a made-up handle; the test just
    // compares both with what the drawer was given.
    int display = 0;
    EXPECT_EQ(r.unit.Draw(&display, reinterpret_cast<void*>(0x1234), 5), 0);
    ASSERT_EQ(r.drawer.calls.size(), 2u);
    EXPECT_EQ(r.drawer.calls[0].kind, DrawCall::Setup);
    EXPECT_EQ(r.drawer.calls[1].kind, DrawCall::Clean);
    EXPECT_EQ(r.drawer.lastDisplay, &display);
    EXPECT_EQ(r.drawer.lastWindow, reinterpret_cast<void*>(0x1234));
}

TEST(UnitRouting, DisabledTypesDrawNothingBetweenSetupAndClean) {
    RecordingUnit r;
    EXPECT_EQ(r.unit.DrawPTS(nullptr, reinterpret_cast<void*>(7), 900, 603), 0);
    ASSERT_GE(r.drawer.calls.size(), 2u);
    EXPECT_EQ(r.drawer.calls.front().kind, DrawCall::Setup);
    EXPECT_EQ(r.drawer.calls.back().kind, DrawCall::Clean);
    EXPECT_TRUE(r.drawer.drawing().empty());
}

TEST(UnitRouting, ObjectsAreDrawnBeforeMotionBetweenSetupAndClean) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexIntl, 1);
    r.unit.Enable(kTypeIndexMotion, 1);
    // Nothing is stored in the unit, so the Enter lines alone have to show the order of the two
    // types.
    LogCapture log;
    r.unit.DrawPTS(nullptr, nullptr, 900, 603);
    const std::vector<std::string> lines = log.stop();
    // Gives the index of the line, or lines.size() if it is absent. Both results are therefore
    // checked against the size first: a missing motion line would otherwise count as coming after
    // the objects.
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto objects = at("Info | Enter drawKXIfAttriByPTS.\n");
    const auto motion = at("Info | Enter drawKXMotionFullByPTS.\n");
    ASSERT_LT(objects, static_cast<long>(lines.size()));
    ASSERT_LT(motion, static_cast<long>(lines.size()));
    EXPECT_LT(objects, motion);
    EXPECT_EQ(r.drawer.calls.front().kind, DrawCall::Setup);
    EXPECT_EQ(r.drawer.calls.back().kind, DrawCall::Clean);
}

class UnitObjectsEnable : public ::testing::TestWithParam<int> {};

// Objects are drawn when enabled with 1 and no other value.
TEST_P(UnitObjectsEnable, OnlyOneDraws) {
    RecordingUnit r;
    ASSERT_EQ(inputObject(r.unit, INTL_CLASS_FACE, 1, 100, 100, "a"), 0);
    r.unit.Enable(kTypeIndexIntl, GetParam());
    LogCapture log;
    r.unit.DrawPTS(nullptr, nullptr, 100, 100);
    const Lines lines = log.stop();
    if (GetParam() == 1) {
        // The face is logged between the Enter and Leave lines of the objects. Motion is not
        // enabled in this test, so its Enter line ends the list.
        EXPECT_EQ(lines, (Lines{kEnterObjects, "Info | Enter drawKXIfAtrri_Face.\n",
                                "mask fe = 0, name = a.\n", kLeaveObjects, kEnterMotion}));
    } else {
        // The routine is still entered for 0, 2 and -1 but logs no Leave, and the drawer is not
        // even asked for its window rect. That 2 and -1 end up here shows that the value is not
        // taken as a plain true or false.
        EXPECT_EQ(lines, (Lines{kEnterObjects, kEnterMotion}));
        ASSERT_EQ(r.drawer.calls.size(), 2u);
        EXPECT_EQ(r.drawer.calls[0].kind, DrawCall::Setup);
        EXPECT_EQ(r.drawer.calls[1].kind, DrawCall::Clean);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, UnitObjectsEnable, ::testing::Values(0, 1, 2, -1));

// The scale factors come from the drawer's window rect; a window of no size still dispatches.
TEST(UnitRouting, ZeroSizedWindowStillDrawsObjects) {
    RecordingUnit r(0, 0);
    r.unit.Enable(kTypeIndexIntl, 1);
    ASSERT_EQ(inputObject(r.unit, INTL_CLASS_FACE, 1, 10, 10, "a"), 0);
    r.unit.DrawPTS(nullptr, nullptr, 10, 10);
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    ASSERT_EQ(r.unit.Ioctl(KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats), 0);
    EXPECT_EQ(stats.objectsDrawn, 1u);
    // Motion is off, so this single request comes from the object drawing, which goes on although
    // both sizes are zero.
    EXPECT_EQ(r.drawer.of(DrawCall::WindowRect).size(), 1u);
}

TEST(UnitRouting, ResetAndCleanOfObjectsKeepGoods) {
    CKXDataUnit unit(1);
    // One goods batch and one face history go in through the same type index, so the reset and the
    // clean below have both kinds in front of them and may remove only the history.
    ASSERT_EQ(inputObject(unit, INTL_CLASS_GOODS, 1, 11, 1), 0);
    ASSERT_EQ(inputObject(unit, INTL_CLASS_FACE, 1, 11, 11), 0);
    EXPECT_EQ(unit.Reset(kTypeIndexIntl), 0);
    unit.Clean();
    EXPECT_EQ(historiesHeld(unit), 0u);
    EXPECT_EQ(goodsBatchesHeld(unit), 1u);
}

}  // namespace
