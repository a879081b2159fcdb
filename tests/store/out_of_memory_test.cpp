/*
 * Feeds objects to a store while one chosen allocation fails, then checks that the call still
 * returns 0, that what is stored stays whole and that no block outlives the store. Each case pairs
 * a function that fills the store beforehand with one that builds the input. The parameterised
 * test makes a new store each round and moves the failure one allocation further, until the feed
 * ends without meeting it. Live blocks are compared with a count taken just before the store is
 * created, so what the test already holds does not matter.
 */
#include "failing_allocation.h"
#include "host_objects.h"
#include "store/intl_class.h"
#include "store/intl_limits.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr int kFrame = 30;

// The entries share one id and differ only in pts, from 0 to kHistoryLimit - 1, so they all belong
// to a single object.
HostObjects fullHistory() {
    HostObjects host;
    for (uint32_t pts = 0; pts < kHistoryLimit; ++pts) host.add(INTL_CLASS_FACE, 1, kFrame, pts);
    return host;
}

// The size is a template parameter so that each instance is a function without arguments, which is
// what MemoryCase::prefill can point to.
template <size_t Records>
HostObjects goodsBatchOf() {
    HostObjects host;
    for (int id = 0; id < static_cast<int>(Records); ++id)
        host.add(INTL_CLASS_GOODS, id, kFrame, 0);
    return host;
}

// A null pObject is acceptable only for a class that carries no payload; for the others it marks a
// record that was stored half built.
bool recordIsWhole(const RV_KX_INTL_OBJECT& record) {
    return record.pObject != nullptr || !hasIntlPayload(record.byClassID);
}

// Every stored record is whole, and no batch is left empty.
bool storeIsSound(const CKXObjectStore& store) {
    for (const auto& entry : historiesOf(store))
        for (const StoredIntlObject& record : entry.second)
            if (!recordIsWhole(record)) return false;
    for (const auto& entry : goodsBatchesOf(store)) {
        if (entry.second.empty() || entry.second.front().byClassID != INTL_CLASS_GOODS)
            return false;
        for (const StoredIntlObject& record : entry.second)
            if (!recordIsWhole(record)) return false;
    }
    return true;
}

// The goods object shares its frame with the prefilled batches, while the face belongs in a
// history, so one input reaches both kinds of storage.
HostObjects goodsAndFace() {
    HostObjects host;
    host.add(INTL_CLASS_GOODS, 1, kFrame, 100).add(INTL_CLASS_FACE, 2, kFrame, 100);
    return host;
}

struct MemoryCase {
    const char* name;
    HostObjects (*prefill)();
    HostObjects (*input)();
};

std::ostream& operator<<(std::ostream& out, const MemoryCase& c) { return out << c.name; }

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

// One allocation after another is made to fail, until the parse runs without meeting the failure.
TEST_P(OutOfMemory, AnyFailedAllocationSkipsAndLeaksNothing) {
    // Both inputs are built before the first count and before a failure is armed, so their own
    // memory is neither a target nor a leak.
    const HostObjects prefill = GetParam().prefill();
    const HostObjects input = GetParam().input();
    for (long successes = 0;; ++successes) {
        ASSERT_LT(successes, 10000) << "the parse never reached its last allocation";
        const long before = failing_allocation::liveBlocks();
        CKXObjectStore* store = new CKXObjectStore();
        const int prefilled = prefill.length() == 0 ? 0 : prefill.feed(*store, kFrame);

        // Armed after the prefill, so only allocations of this feed count: 0 fails the first, 1
        // the second.
        failing_allocation::failAfter(successes);
        const int result = input.feed(*store, kFrame);
        // Still pending means the feed needed no more than `successes` allocations: one that makes
        // three meets the failure at 0, 1 and 2 and runs clean at 3.
        const bool ranClean = failing_allocation::failurePending();
        failing_allocation::stopFailing();

        // Checked after stopFailing, so that allocations made by the check itself cannot fail.
        const bool sound = storeIsSound(*store);
        // The same input again shows that the store still works after the failure.
        const int again = input.feed(*store, kFrame);
        delete store;
        const long leaked = failing_allocation::liveBlocks() - before;

        EXPECT_EQ(prefilled, 0);
        EXPECT_EQ(result, 0) << "failing allocation " << successes;
        EXPECT_TRUE(sound) << "failing allocation " << successes;
        EXPECT_EQ(again, 0);
        EXPECT_EQ(leaked, 0) << "failing allocation " << successes;
        if (ranClean || HasFailure()) break;
    }
}

const MemoryCase kOutOfMemoryCases[] = {
    MemoryCase{"histories", fullHistory,
               [] {
                   HostObjects host;
                   host.add(INTL_CLASS_FACE, 1, kFrame, 100)
                       .add(INTL_CLASS_TRAFFIC, 2, kFrame, 100)
                       .add(INTL_CLASS_BODY, 3, kFrame, 100)
                       .add(INTL_CLASS_GOODS, 4, kFrame, 100)
                       .add(99, 5, kFrame, 100);
                   return host;
               }},
    MemoryCase{"fullGoodsBatch", goodsBatchOf<kGoodsBatchLimit>, goodsAndFace},
    // Sizes around where a growing batch needs more room.
    MemoryCase{"goodsBatchOf62", goodsBatchOf<62>, goodsAndFace},
    MemoryCase{"goodsBatchOf63", goodsBatchOf<63>, goodsAndFace},
    MemoryCase{"newGoodsBatch", [] { return HostObjects(); },
               [] {
                   HostObjects host;
                   host.add(INTL_CLASS_GOODS, 1, kFrame, 100).add(INTL_CLASS_GOODS, 2, kFrame, 100);
                   return host;
               }},
};

INSTANTIATE_TEST_SUITE_P(Buffers, OutOfMemory, ::testing::ValuesIn(kOutOfMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The store's destruction releases histories and goods batches alike.
TEST(OutOfMemory, DestroyedStoreReleasesEveryRecord) {
    const long before = failing_allocation::liveBlocks();
    CKXObjectStore* store = new CKXObjectStore();
    for (int frame = 1; frame <= 3; ++frame) {
        HostObjects goods;
        goods.add(INTL_CLASS_GOODS, 1, frame, 0).add(INTL_CLASS_TRAFFIC, 2, frame, 0);
        HostObjects faces;
        faces.add(INTL_CLASS_FACE, 1, frame, 0).add(INTL_CLASS_BODY, 2, frame, 0);
        goods.feed(*store, frame);
        faces.feed(*store, frame);
    }
    // Counted while the store exists; the three frames with goods must give one batch each.
    const size_t batches = goodsBatchesOf(*store).size();
    delete store;
    EXPECT_EQ(batches, 3u);
    EXPECT_EQ(failing_allocation::liveBlocks(), before);
}

}  // namespace
