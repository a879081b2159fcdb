#include "host_objects.h"
#include "store/intl_limits.h"

#include <gtest/gtest.h>

namespace {

// A host that keeps passing one frame number fills one batch; the cap drops its oldest records.
TEST(GoodsBound, ConstantFrameNumberKeepsTheNewestRecords) {
    CKXObjectStore store;
    const int inputs = 3 * static_cast<int>(kGoodsBatchLimit);
    for (int i = 0; i < inputs; ++i) {
        HostObjects host;
        host.add(INTL_CLASS_GOODS, i, 7, static_cast<uint32_t>(i));
        ASSERT_EQ(host.feed(store, 7), 0);
    }
    GoodsBatches batches = goodsBatchesOf(store);
    ASSERT_EQ(batches.size(), 1u);
    const GoodsBatch& batch = batches[7];
    ASSERT_EQ(batch.size(), kGoodsBatchLimit);
    EXPECT_EQ(batch.front().nObjectID, inputs - static_cast<int>(kGoodsBatchLimit));
    EXPECT_EQ(batch.back().nObjectID, inputs - 1);
}

// Dropping the oldest record takes the rest of its buffer along, so a goods record still leads.
TEST(GoodsBound, MixedBuffersStayLedByGoods) {
    CKXObjectStore store;
    const int inputs = static_cast<int>(kGoodsBatchLimit);
    for (int i = 0; i < inputs; ++i) {
        HostObjects host;
        host.add(INTL_CLASS_GOODS, i, 7, 1)
            .add(INTL_CLASS_FACE, i, 7, 1)
            .add(INTL_CLASS_BODY, i, 7, 1);
        ASSERT_EQ(host.feed(store, 7), 0);
        GoodsBatches batches = goodsBatchesOf(store);
        const GoodsBatch& batch = batches[7];
        ASSERT_LE(batch.size(), kGoodsBatchLimit);
        ASSERT_EQ(batch.front().byClassID, INTL_CLASS_GOODS) << "after input " << i;
        ASSERT_EQ(batch.back().nObjectID, i);
    }
}

TEST(GoodsBound, AdvancingFrameNumbersKeepTheLastHundredBatches) {
    CKXObjectStore store;
    for (int frame = 1; frame <= 1000; ++frame) {
        HostObjects host;
        host.add(INTL_CLASS_GOODS, 1, static_cast<uint32_t>(frame), 1);
        ASSERT_EQ(host.feed(store, frame), 0);
    }
    const GoodsBatches batches = goodsBatchesOf(store);
    ASSERT_EQ(batches.size(), 100u);
    EXPECT_EQ(batches.begin()->first, 901);
    EXPECT_EQ(batches.rbegin()->first, 1000);
}

// Intelligent-object input of any kind ages the batches, a rejected buffer included.
TEST(GoodsBound, AnyInputAgesBatches) {
    CKXObjectStore store;
    HostObjects goods;
    goods.add(INTL_CLASS_GOODS, 1, 5, 1);
    ASSERT_EQ(goods.feed(store, 5), 0);
    HostObjects face;
    face.add(INTL_CLASS_FACE, 1, 104, 1);
    ASSERT_EQ(face.feed(store, 104), 0);
    EXPECT_EQ(goodsBatchesOf(store).size(), 1u);
    EXPECT_EQ(store.parseKXIfAttriByPTS(nullptr, 0, 105), -1);
    EXPECT_TRUE(goodsBatchesOf(store).empty());
}

}  // namespace
