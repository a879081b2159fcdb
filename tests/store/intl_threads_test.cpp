#include "host_objects.h"
#include "support/recording_drawer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Input, drawing and clearing of one unit from three threads: the store lock keeps them apart
// (the thread sanitizer pass checks that it does).
TEST(IntlStoreThreads, InputDrawAndClearExcludeEachOther) {
    CKXDataUnit unit{1};
    RecordingDrawer drawer;
    IBaseDrawer* own = unit.pDrawer;
    unit.pDrawer = &drawer;
    unit.Enable(kTypeIndexIntl, 1);
    constexpr int kRounds = 500;

    std::thread input([&] {
        for (int frame = 0; frame < kRounds; ++frame) {
            const uint32_t f = static_cast<uint32_t>(frame);
            HostObjects faces;
            faces.add(INTL_CLASS_FACE, frame % 7, f, f).add(INTL_CLASS_BODY, 1, f, f);
            HostObjects goods;
            goods.add(INTL_CLASS_GOODS, 1, f, f);
            faces.feed(unit, frame);
            goods.feed(unit, frame);
        }
    });
    std::thread clear([&] {
        for (int i = 0; i < kRounds / 10; ++i) unit.clearAllMapListKXIfAttri();
    });
    for (int frame = 0; frame < kRounds; ++frame) {
        const uint32_t f = static_cast<uint32_t>(frame);
        unit.drawKXIfAttriByPTS(nullptr, nullptr, f, f);
    }
    input.join();
    clear.join();
    unit.pDrawer = own;
    EXPECT_LE(unit.mapGoodsByPTS.size(), 100u);
}

}  // namespace
