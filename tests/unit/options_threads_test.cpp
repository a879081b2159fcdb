// The port's options while its frames are drawn on another thread: stats read back whole, never
// a mix of two draws, and styles set at the same time take effect without a lock.
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t kFrame = 10;
constexpr uint32_t kNear = 100;  // every object has an entry here
constexpr uint32_t kFar = 5000;  // and none here
constexpr int kObjects = 3;

TEST(OptionsThreads, StatsAreNeverAMixOfTwoDraws) {
    RecordingUnit r;
    r.unit.Enable(kTypeIndexIntl, 1);
    for (int id = 1; id <= kObjects; ++id)
        ASSERT_EQ(inputObject(r.unit, INTL_CLASS_FACE, id, kFrame, kNear), 0);

    std::atomic<bool> done{false};
    std::thread drawing([&] {
        for (int i = 0; i < 2000; ++i) r.unit.DrawPTS(nullptr, nullptr, i % 2 ? kFar : kNear, kFrame);
        done = true;
    });
    int reads = 0;
    while (!done || reads == 0) {
        KX_FRAME_STATS stats{};
        stats.size = sizeof stats;
        ASSERT_EQ(r.unit.Ioctl(KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats), 0);
        KX_LABEL_STYLE style{};
        style.size = sizeof style;
        style.flags = static_cast<uint32_t>(reads) & 0xF;
        ASSERT_EQ(r.unit.Ioctl(KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style), 0);
        ++reads;
        if (stats.drawNanoseconds == 0) continue;  // before the first draw
        // One draw has all objects drawn, the next none: a mixed copy breaks the sum.
        ASSERT_EQ(stats.objectsHeld, static_cast<uint32_t>(kObjects));
        ASSERT_EQ(stats.objectsDrawn + stats.objectsTooOld, static_cast<uint32_t>(kObjects));
    }
    drawing.join();
    EXPECT_GT(reads, 0);
}

}  // namespace
