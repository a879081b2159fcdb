#include "host_input.h"
#include "port_probe.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

// Faults the fuzzers found, replayed through the exported interface. The inputs that found them
// are kept in fuzz/regressions and replay in FuzzReplay as well.
namespace {

constexpr int kPort = 61;

// fuzz/regressions/intl_input/goods-batch-led-by-face: a goods buffer whose leading goods record
// has no payload made a batch led by the face behind it, and drawing, which looks at the first
// batch's lead, then hid every goods batch.
TEST(FoundFaults, GoodsBufferWithAnUnstorableLeadHidesNoOtherBatch) {
    GlPort port(kPort, 320, 240, wholeBoxesOfBoth());
    SKIP_WITHOUT_GL_PORT(port);
    HostObjects unstorableLead;
    unstorableLead.addRaw(INTL_CLASS_GOODS, 1, 10, 10, nullptr).add(INTL_CLASS_FACE, 2, 10, 10);
    HostObjects goods;
    goods.add(INTL_CLASS_GOODS, 3, 11, 11);

    ASSERT_EQ(unstorableLead.input(kPort, 10), 0);
    ASSERT_EQ(goods.input(kPort, 11), 0);

    StoredCounts onlyTheSecondBatch;
    onlyTheSecondBatch.goodsBatches = 1;
    onlyTheSecondBatch.goodsRecords = 1;
    EXPECT_EQ(storedOn(kPort), onlyTheSecondBatch);
    EXPECT_EQ(drawAndCount(port.gl(), kPort, 11, 11).object, 4);
}

}  // namespace
