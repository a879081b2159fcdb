// Fresh object ids without end, as a broken or hostile analyser sends them: the store keeps at
// most kObjectLimit objects, and those that go are the ones whose newest entry is oldest.
#include "host_objects.h"
#include "store/intl_limits.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// `count` faces with ids from `firstID`, all with entries at the frame.
HostObjects faces(int32_t firstID, int count, uint32_t frameNo) {
    HostObjects host;
    for (int i = 0; i < count; ++i) host.add(INTL_CLASS_FACE, firstID + i, frameNo, frameNo);
    return host;
}

TEST(ObjectLimit, TheObjectsSeenLongestAgoMakeRoom) {
    CKXObjectStore store;
    const int limit = static_cast<int>(kObjectLimit);
    ASSERT_EQ(faces(1, 10, 10).feed(store, 10), 0);            // the oldest ten
    ASSERT_EQ(faces(100, limit - 10, 15).feed(store, 15), 0);  // full
    ASSERT_EQ(historiesOf(store).size(), kObjectLimit);
    ASSERT_EQ(faces(1, 5, 20).feed(store, 20), 0);  // five of the oldest seen again

    LogCapture log;
    ASSERT_EQ(faces(100000, 5, 20).feed(store, 20), 0);  // five too many
    const std::vector<std::string> lines = log.stop();
    const IntlHistories histories = historiesOf(store);
    EXPECT_EQ(histories.size(), kObjectLimit);
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ(histories.count(ObjectKey{INTL_CLASS_FACE, id}),
                  id <= 5 ? 1u : 0u)
            << "object " << id;
    EXPECT_EQ(histories.count(ObjectKey{INTL_CLASS_FACE, 100004}), 1u);
    EXPECT_EQ(countLines(lines, "Warn | 5 objects over the limit of 4096 dropped, oldest first.\n"),
              1u)
        << testing::PrintToString(lines);
}

TEST(ObjectLimit, HugeCallsOfFreshIdsStayWithinTheLimitWhateverTheirOrder) {
    CKXObjectStore forward, backward;
    const int count = 3 * static_cast<int>(kObjectLimit);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        const int32_t first = static_cast<int32_t>(frame) * 100000;
        HostObjects ascending = faces(first, count, frame), descending;
        for (int i = count - 1; i >= 0; --i) descending.add(INTL_CLASS_FACE, first + i, frame, frame);
        ASSERT_EQ(ascending.feed(forward, static_cast<int>(frame)), 0);
        ASSERT_EQ(descending.feed(backward, static_cast<int>(frame)), 0);
        const IntlHistories kept = historiesOf(forward);
        EXPECT_EQ(kept.size(), kObjectLimit) << "frame " << frame;
        // Equal ages: the keys decide, so the same objects stay whatever the order of the input.
        const IntlHistories keptBackward = historiesOf(backward);
        ASSERT_EQ(keptBackward.size(), kept.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), keptBackward.begin(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }));
    }
}

}  // namespace
