#include "allocation_counter.h"
#include "host_input.h"
#include "port_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A million inputs of every kind a long-running host sends: the library's memory levels off after
// warm-up and is all given back when the ports close.
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kInputs = 100000;  // instrumented builds run ten times slower
#else
constexpr long kInputs = 1000000;
#endif
constexpr long kWarmUp = kInputs / 10;
constexpr size_t kSlack = 64 * 1024;
constexpr int kMixedPort = 91;
constexpr int kConstantFramePort = 92;
constexpr int kConstantFrame = 7;

// Host buffers made once and restamped for every input, so that the loop itself allocates nothing.
struct Feeds {
    HostObjects repeated;  // the same four objects, frame after frame
    HostObjects fresh;     // two objects never seen before
    HostObjects goods;     // a goods batch: goods first, then others
    HostGrids grid;

    Feeds() {
        repeated.add(INTL_CLASS_FACE, 1, 0, 0)
            .add(INTL_CLASS_TRAFFIC, 2, 0, 0)
            .add(INTL_CLASS_BODY, 3, 0, 0)
            .add(INTL_CLASS_GOODS, 4, 0, 0);
        fresh.add(INTL_CLASS_TRAFFIC, 0, 0, 0).add(INTL_CLASS_FACE, 0, 0, 0);
        goods.add(INTL_CLASS_GOODS, 1, 0, 0)
            .add(INTL_CLASS_GOODS, 2, 0, 0)
            .add(INTL_CLASS_BODY, 3, 0, 0);
        grid.add(0, 0, 8, 8, std::vector<uint8_t>(64, 1));
    }
};

void stamp(HostObjects& host, size_t count, uint32_t frameNo, uint32_t pts) {
    for (size_t i = 0; i < count; ++i) {
        host.envelope(i).nFrameNo = frameNo;
        host.envelope(i).nPTS = pts;
    }
}

// Input number n of the soak, on one of the two ports.
void feedInput(Feeds& feeds, long n) {
    const uint32_t frame = static_cast<uint32_t>(n / 5);
    const uint32_t pts = (frame * 3 + static_cast<uint32_t>(n % 5)) & 0xFFFF;
    const int frameNo = static_cast<int>(frame);
    switch (n % 5) {
        case 0:
            stamp(feeds.repeated, 4, frame, pts);
            feeds.repeated.input(kMixedPort, frameNo);
            break;
        case 1:
            stamp(feeds.fresh, 2, frame, pts);
            feeds.fresh.envelope(0).nObjectID = static_cast<int32_t>(n);
            feeds.fresh.envelope(1).nObjectID = static_cast<int32_t>(n);
            feeds.fresh.input(kMixedPort, frameNo);
            break;
        case 2:
            stamp(feeds.goods, 3, frame, pts);
            feeds.goods.input(kMixedPort, frameNo);  // a new batch every frame
            break;
        case 3:
            stamp(feeds.goods, 3, kConstantFrame, pts);
            feeds.goods.input(kConstantFramePort, kConstantFrame);  // one batch, ever growing
            break;
        default: {
            RV_KX_MOTION_FULL& record = feeds.grid.record(0);
            record.nFrameNo = frame;
            record.nPTS = pts;
            feeds.grid.input(kMixedPort, frameNo);
            record.nFrameNo = kConstantFrame;  // one frame number, ever new PTS
            feeds.grid.input(kConstantFramePort, kConstantFrame);
            break;
        }
    }
}

TEST(MemorySoak, MillionInputsStayWithinAFixedBoundAndAllIsGivenBack) {
    Feeds feeds;
    const size_t beforeOpen = allocation_counter::liveBytes();
    ASSERT_EQ(KX_Open(kMixedPort), 1);
    ASSERT_EQ(KX_Open(kConstantFramePort), 1);

    size_t warmUpPeak = 0;
    size_t peak = 0;
    for (long n = 0; n < kInputs; ++n) {
        feedInput(feeds, n);
        const size_t live = allocation_counter::liveBytes();
        if (n < kWarmUp / 2) continue;
        size_t& level = n < kWarmUp ? warmUpPeak : peak;
        level = std::max(level, live);
    }

    EXPECT_LE(peak, warmUpPeak + kSlack) << "grew by " << (peak - warmUpPeak) << " bytes";
    const StoredCounts mixed = storedOn(kMixedPort);
    EXPECT_LE(mixed.objects, 4u + 2u * 100u);  // the repeated four and 100 frames of new ones
    EXPECT_LE(mixed.entries, 4u * 20u + 2u * 100u);
    EXPECT_LE(mixed.goodsBatches, 100u);
    EXPECT_LE(mixed.grids, 10u);
    const StoredCounts constant = storedOn(kConstantFramePort);
    EXPECT_EQ(constant.goodsBatches, 1u);
    EXPECT_LE(constant.goodsRecords, 1024u);
    EXPECT_LE(constant.grids, 10u);

    KX_Close(kMixedPort);
    KX_Close(kConstantFramePort);
    EXPECT_EQ(allocation_counter::liveBytes(), beforeOpen) << "left allocated after close";
    RecordProperty("warm_up_peak_bytes", std::to_string(warmUpPeak));
    RecordProperty("peak_bytes", std::to_string(peak));
}

}  // namespace
