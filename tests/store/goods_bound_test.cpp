#include "host_objects.h"
#include "store/intl_limits.h"

#include <gtest/gtest.h>

namespace {

// A host that keeps passing one frame number fills one batch; the cap drops its oldest records.
TEST(GoodsBound, ConstantFrameNumberKeepsTheNewestRecords) {
    CKXDataUnit unit{1};
    const int inputs = 3 * static_cast<int>(kGoodsBatchLimit);
    for (int i = 0; i < inputs; ++i) {
        HostObjects host;
        host.add(INTL_CLASS_GOODS, i, 7, static_cast<uint32_t>(i));
        ASSERT_EQ(host.feed(unit, 7), 0);
    }
    ASSERT_EQ(unit.mapGoodsByPTS.size(), 1u);
    const GoodsBatch& batch = unit.mapGoodsByPTS[7];
    ASSERT_EQ(batch.size(), kGoodsBatchLimit);
    EXPECT_EQ(batch.front()->nObjectID, inputs - static_cast<int>(kGoodsBatchLimit));
    EXPECT_EQ(batch.back()->nObjectID, inputs - 1);
}

// Dropping the oldest record takes the rest of its buffer along, so a goods record still leads.
TEST(GoodsBound, MixedBuffersStayLedByGoods) {
    CKXDataUnit unit{1};
    const int inputs = static_cast<int>(kGoodsBatchLimit);
    for (int i = 0; i < inputs; ++i) {
        HostObjects host;
        host.add(INTL_CLASS_GOODS, i, 7, 1)
            .add(INTL_CLASS_FACE, i, 7, 1)
            .add(INTL_CLASS_BODY, i, 7, 1);
        ASSERT_EQ(host.feed(unit, 7), 0);
        const GoodsBatch& batch = unit.mapGoodsByPTS[7];
        ASSERT_LE(batch.size(), kGoodsBatchLimit);
        ASSERT_EQ(batch.front()->byClassID, INTL_CLASS_GOODS) << "after input " << i;
        ASSERT_EQ(batch.back()->nObjectID, i);
    }
}

TEST(GoodsBound, AdvancingFrameNumbersKeepTheLastHundredBatches) {
    CKXDataUnit unit{1};
    for (int frame = 1; frame <= 1000; ++frame) {
        HostObjects host;
        host.add(INTL_CLASS_GOODS, 1, static_cast<uint32_t>(frame), 1);
        ASSERT_EQ(host.feed(unit, frame), 0);
    }
    ASSERT_EQ(unit.mapGoodsByPTS.size(), 100u);
    EXPECT_EQ(unit.mapGoodsByPTS.begin()->first, 901);
    EXPECT_EQ(unit.mapGoodsByPTS.rbegin()->first, 1000);
}

// Intelligent-object input of any kind ages the batches, a rejected buffer included.
TEST(GoodsBound, AnyInputAgesBatches) {
    CKXDataUnit unit{1};
    HostObjects goods;
    goods.add(INTL_CLASS_GOODS, 1, 5, 1);
    ASSERT_EQ(goods.feed(unit, 5), 0);
    HostObjects face;
    face.add(INTL_CLASS_FACE, 1, 104, 1);
    ASSERT_EQ(face.feed(unit, 104), 0);
    EXPECT_EQ(unit.mapGoodsByPTS.size(), 1u);
    EXPECT_EQ(unit.parseKXIfAttriByPTS(nullptr, 0, 105), -1);
    EXPECT_TRUE(unit.mapGoodsByPTS.empty());
}

}  // namespace
