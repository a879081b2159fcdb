#include "support/log_capture.h"
#include "support/recording_drawer.h"
#include "unit/kx_data_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Puts a recording drawer in the unit's place for the test's lifetime.
struct RecordingUnit {
    CKXDataUnit unit{1};
    RecordingDrawer* drawer = new RecordingDrawer(800, 600);
    IBaseDrawer* original = unit.pDrawer;
    RecordingUnit() { unit.pDrawer = drawer; }
    ~RecordingUnit() {
        unit.pDrawer = original;
        delete drawer;
    }
};

TEST(UnitRouting, DrawOnlySetsUpAndClosesTheDrawer) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexIntl, 1);
    r.unit.Enable(kTypeIndexMotion, 1);
    int display = 0;
    EXPECT_EQ(r.unit.Draw(&display, reinterpret_cast<void*>(0x1234), 5), 0);
    ASSERT_EQ(r.drawer->calls.size(), 2u);
    EXPECT_EQ(r.drawer->calls[0].kind, DrawCall::Setup);
    EXPECT_EQ(r.drawer->calls[1].kind, DrawCall::Clean);
    EXPECT_EQ(r.drawer->lastDisplay, &display);
    EXPECT_EQ(r.drawer->lastWindow, reinterpret_cast<void*>(0x1234));
}

TEST(UnitRouting, DisabledTypesDrawNothingBetweenSetupAndClean) {
    RecordingUnit r;
    EXPECT_EQ(r.unit.DrawPTS(nullptr, reinterpret_cast<void*>(7), 900, 603), 0);
    ASSERT_GE(r.drawer->calls.size(), 2u);
    EXPECT_EQ(r.drawer->calls.front().kind, DrawCall::Setup);
    EXPECT_EQ(r.drawer->calls.back().kind, DrawCall::Clean);
    EXPECT_TRUE(r.drawer->drawing().empty());
}

TEST(UnitRouting, ObjectsAreDrawnBeforeMotionBetweenSetupAndClean) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexIntl, 1);
    r.unit.Enable(kTypeIndexMotion, 1);
    LogCapture log;
    r.unit.DrawPTS(nullptr, nullptr, 900, 603);
    const std::vector<std::string> lines = log.stop();
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto objects = at("Info | Enter drawKXIfAttriByPTS.\n");
    const auto motion = at("Info | Enter drawKXMotionFullByPTS.\n");
    ASSERT_LT(objects, static_cast<long>(lines.size()));
    ASSERT_LT(motion, static_cast<long>(lines.size()));
    EXPECT_LT(objects, motion);
    EXPECT_EQ(r.drawer->calls.front().kind, DrawCall::Setup);
    EXPECT_EQ(r.drawer->calls.back().kind, DrawCall::Clean);
}

}  // namespace
