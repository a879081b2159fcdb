#include "kestrix.h"
#include "registry/kx_data.h"
#include "base/zr_mutex.h"
#include "support/gate_drawer.h"
#include "support/recording_drawer.h"
#include "unit/kx_data_unit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <thread>

namespace {

CKXData& registry() { return *CKXData::instance(); }

TEST(Registry, AddUnitResults) {
    EXPECT_EQ(registry().addUnit(513), CKXData::kPortTooLarge);
    ASSERT_EQ(registry().addUnit(512), 0);
    EXPECT_EQ(registry().addUnit(512), CKXData::kPortOpen);
    ASSERT_EQ(registry().addUnit(INT_MIN), 0);
    EXPECT_EQ(registry().deleteUnit(512), 0);
    EXPECT_EQ(registry().deleteUnit(INT_MIN), 0);
    EXPECT_EQ(registry().deleteUnit(77), 0) << "a port never opened";
}

TEST(Registry, SecondOpenLeavesTheFirstUnitAndItsSettings) {
    ASSERT_EQ(KX_Open(3), 1);
    KX_SetShapeLineWidth(3, 99, 9);
    CKXDataUnit* first = registry().getUnit(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KX_Open(3), 0);
    CKXDataUnit* again = registry().getUnit(3);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->typeSetting(kTypeIndexIntl).lineWidth(), 9);
    again->release();
    first->release();
    KX_Close(3);
}

TEST(Registry, UnitOutlivesCloseUntilTheCallerReleases) {
    ASSERT_EQ(registry().addUnit(5), 0);
    CKXDataUnit* unit = registry().getUnit(5);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(registry().deleteUnit(5), 0);
    EXPECT_EQ(registry().getUnit(5), nullptr) << "a closed port is not found";
    // The caller's reference is the only one left; releasing it destroys the unit.
    EXPECT_EQ(unit->addRef(), 2);
    EXPECT_EQ(unit->release(), 1);
    EXPECT_EQ(unit->release(), 0);
}

TEST(Registry, CloseWhileAnotherThreadIsInsideACall) {
    ASSERT_EQ(KX_Open(6), 1);
    CKXDataUnit* unit = registry().getUnit(6);
    ASSERT_NE(unit, nullptr);
    // A draw held inside the drawer's set-up, as a running call would be; the unit owns the gate.
    auto* gate = new GateDrawer(DrawCall::Setup);
    DestroyDrawer(unit->swapDrawer(gate));
    std::atomic<int> drawResult{99};
    std::thread caller([&] { drawResult = KX_Draw_PTS(6, nullptr, 0, 1, 1); });
    ASSERT_TRUE(gate->waitUntilHeld());
    EXPECT_EQ(KX_Close(6), 0);
    EXPECT_EQ(KX_GetLastError(6), -1) << "closed for new calls at once";
    gate->open();
    caller.join();
    EXPECT_FALSE(gate->timedOut());
    EXPECT_EQ(drawResult.load(), 0) << "the running call completed normally";
    EXPECT_EQ(unit->release(), 0) << "the last reference destroys the unit";
}

// A drawer whose destruction asks, from another thread, for another open port: a close that
// destroys its unit with the registry locked keeps that thread waiting until the unit is gone.
class ProbingDrawer : public RecordingDrawer {
public:
    explicit ProbingDrawer(int otherPort) : otherPort_(otherPort) {}
    ~ProbingDrawer() override {
        auto found = std::make_shared<std::promise<void>>();
        std::future<void> done = found->get_future();
        // Detached: while the registry stays locked the probe can only finish after this returns.
        std::thread([found, port = otherPort_] {
            CKXDataUnit* other = CKXData::instance()->getUnit(port);
            if (other != nullptr) other->release();
            found->set_value();
        }).detach();
        otherFoundDuringClose = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }
    static inline bool otherFoundDuringClose = false;

private:
    const int otherPort_;
};

TEST(Registry, ClosingPortIsDestroyedAfterTheRegistryIsUnlocked) {
    ASSERT_EQ(KX_Open(7), 1);
    ASSERT_EQ(KX_Open(8), 1);
    CKXDataUnit* unit = registry().getUnit(7);
    ASSERT_NE(unit, nullptr);
    DestroyDrawer(unit->swapDrawer(new ProbingDrawer(8)));
    unit->release();
    ProbingDrawer::otherFoundDuringClose = false;
    EXPECT_EQ(KX_Close(7), 0);
    EXPECT_TRUE(ProbingDrawer::otherFoundDuringClose)
        << "a call on port 8 waited for port 7's close";
    KX_Close(8);
}

TEST(Mutex, IsRecursive) {
    ZR_Mutex mutex;
    EXPECT_EQ(mutex.entry(), 0);
    EXPECT_EQ(mutex.entry(), 0);
    {
        ZR_Guard again(&mutex);
    }
    EXPECT_EQ(mutex.exit(), 0);
    EXPECT_EQ(mutex.exit(), 0);
    // Fully released: another thread can take it.
    std::thread other([&] {
        ZR_Guard guard(&mutex);
    });
    other.join();
}

}  // namespace
