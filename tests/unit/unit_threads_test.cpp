// No store is locked while a frame is drawn: input, reset or clean of the same port from another
// thread completes while the drawing thread is held inside a renderer.
#include "support/gate_drawer.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

struct HeldDrawCase {
    const char* name;
    int typeIndex;                         // the type drawn, which holds one record of frame 10
    std::function<int(CKXDataUnit&)> act;  // on the other thread while the drawer is held
};

void PrintTo(const HeldDrawCase& c, std::ostream* os) { *os << c.name; }

int storeOneOf(CKXDataUnit& unit, int typeIndex) {
    if (typeIndex == kTypeIndexIntl) return inputObject(unit, INTL_CLASS_FACE, 1, 10, 10);
    return inputGrid(unit, 10, 10, 1, 1, {1});
}

class UnitThreads : public ::testing::TestWithParam<HeldDrawCase> {};

TEST_P(UnitThreads, PortIsUsableWhileItsFrameIsDrawn) {
    const HeldDrawCase& c = GetParam();
    CKXDataUnit unit(1);
    // Both renderers make their colour first; the gate holds the drawing thread there.
    GateDrawer gate(DrawCall::MakeColor);
    IBaseDrawer* own = unit.swapDrawer(&gate);
    unit.Enable(c.typeIndex, 1);
    ASSERT_EQ(storeOneOf(unit, c.typeIndex), 0);

    std::thread drawing([&] { unit.DrawPTS(nullptr, nullptr, 10, 10); });
    const bool held = gate.waitUntilHeld();
    // With a store locked across the drawing this call would wait for the gate's timeout.
    const int result = held ? c.act(unit) : -99;
    gate.open();
    drawing.join();
    unit.swapDrawer(own);

    ASSERT_TRUE(held) << "the drawing never reached a renderer";
    EXPECT_FALSE(gate.timedOut()) << "the call waited for the drawing to end";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gate.of(DrawCall::DestroyPen).size(), 1u) << "the held frame was drawn to its end";
}

INSTANTIATE_TEST_SUITE_P(
    , UnitThreads,
    ::testing::Values(
        HeldDrawCase{"ObjectInput", kTypeIndexIntl,
                     [](CKXDataUnit& u) { return inputObject(u, INTL_CLASS_FACE, 2, 11, 11); }},
        HeldDrawCase{"ObjectsCleaned", kTypeIndexIntl,
                     [](CKXDataUnit& u) {
                         u.Clean();
                         return 0;
                     }},
        HeldDrawCase{"MotionInput", kTypeIndexMotion,
                     [](CKXDataUnit& u) { return inputGrid(u, 11, 11, 1, 1, {1}); }},
        HeldDrawCase{"MotionReset", kTypeIndexMotion,
                     [](CKXDataUnit& u) { return u.Reset(kTypeIndexMotion); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
