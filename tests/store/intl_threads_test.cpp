#include "host_objects.h"
#include "render/object_overlays.h"
#include "unit/kx_data_unit.h"
#include "support/recording_drawer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Input, selection and clearing of one store from three threads: the store lock keeps them apart,
// and the selected copies are drawn while the store goes on changing (the thread sanitizer pass
// checks both).
TEST(IntlStoreThreads, InputSelectionAndClearExcludeEachOther) {
    CKXObjectStore store;
    RecordingDrawer drawer;
    CKXFrameObjects frame;
    const ObjectStyle style{1, 3, 0x0409, {1, 1, 1, 1}};
    constexpr int kRounds = 500;

    std::thread input([&] {
        for (int frame = 0; frame < kRounds; ++frame) {
            const uint32_t f = static_cast<uint32_t>(frame);
            HostObjects faces;
            faces.add(INTL_CLASS_FACE, frame % 7, f, f).add(INTL_CLASS_BODY, 1, f, f);
            HostObjects goods;
            goods.add(INTL_CLASS_GOODS, 1, f, f);
            faces.feed(store, frame);
            goods.feed(store, frame);
        }
    });
    std::thread clear([&] {
        for (int i = 0; i < kRounds / 10; ++i) store.clearAllMapListKXIfAttri();
    });
    for (int n = 0; n < kRounds; ++n) {
        const uint32_t f = static_cast<uint32_t>(n);
        store.selectFrameObjects(f, f, frame);
        for (size_t i = 0; i < frame.size(); ++i) drawKXIfObject(drawer, style, frame[i], 1, 1);
    }
    input.join();
    clear.join();
    EXPECT_LE(goodsBatchesOf(store).size(), 100u);
}

}  // namespace
