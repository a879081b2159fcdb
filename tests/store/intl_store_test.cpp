/*
 * Feeds buffers through the input call and inspects what the store then holds: histories keyed by
 * class and ID, and goods batches keyed by frame number. An input first ages what is stored, then
 * checks the buffer, then files its records. The class of the first record decides whether the
 * buffer becomes a batch or is spread over histories. Tests read the result through locked copies
 * from historiesOf and goodsBatchesOf, taken afresh after the store has changed.
 */
#include "host_objects.h"
#include "store/intl_limits.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

class IntlStore : public ::testing::Test {
protected:
    // One face of object 1 whose newest entry has the given frame number.
    void storeFace(uint32_t frameNo, int32_t objectID = 1) {
        // The frame number also serves as PTS and as input frame, so entries with different frame
        // numbers are never duplicates and the new entry has age 0.
        ASSERT_EQ(
            HostObjects().add(INTL_CLASS_FACE, objectID, frameNo, frameNo).feed(store, frameNo), 0);
    }
    // A length of zero with a valid pointer is accepted, so ageing is the one effect. A null
    // pointer would give -1 instead.
    int inputNothing(int frameNo) {
        static const uint8_t kNoRecords[32] = {};
        return store.parseKXIfAttriByPTS(kNoRecords, 0, frameNo);
    }
    // The leading :: is needed because this member hides the global helper of the same name.
    size_t historySize(const ObjectKey& key) { return ::historySize(store, key); }

    CKXObjectStore store;
};

// The store starts empty, so ageing releases nothing and no delete line appears between its enter
// and leave lines.
TEST_F(IntlStore, InputLogsItsStepsInOrder) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 17, 600, 900);
    LogCapture log;
    EXPECT_EQ(host.feed(store, 600), 0);
    EXPECT_EQ(log.stop(), (std::vector<std::string>{
                              "Info | Enter parseKXIfAttriByPTS.\n",
                              "Info | Enter clearMapListKXIfAttriByPTS.\n",
                              "Info | Leave clearMapListKXIfAttriByPTS.\n",
                              "Info | Enter updateListKXIfAttriByPTS.\n",
                              "Info | Enter makeCopyOfKXIfData.\n",
                          }));
    EXPECT_EQ(historySize(ObjectKey{48, 17}), 1u);
}

// result is the return value of the input. It differs between the rows, although the store ends up
// empty in all of them.
struct RejectCase {
    const char* name;
    bool nullBuffer;
    int length;
    int result;
};

std::ostream& operator<<(std::ostream& out, const RejectCase& c) { return out << c.name; }

class IntlStoreRejects : public IntlStore, public ::testing::WithParamInterface<RejectCase> {};

// The ageing runs before the buffer is looked at, whatever then becomes of it.
TEST_P(IntlStoreRejects, AgesFirstThenChecks) {
    const RejectCase& c = GetParam();
    // This face is 199 frames behind the coming input at 200, so it must be gone afterwards even
    // when the buffer is refused.
    storeFace(1);
    HostObjects host;
    // Two records make 64 bytes, so the lengths 31 and 33 stay inside real memory and fail only
    // for not being a multiple of 32.
    host.add(INTL_CLASS_FACE, 2, 200, 200).add(INTL_CLASS_FACE, 3, 200, 200);
    const uint8_t* buffer = c.nullBuffer ? nullptr : host.bytes();
    EXPECT_EQ(store.parseKXIfAttriByPTS(buffer, c.length, 200), c.result);
    // An empty store proves two things at once: the old face was aged out, and neither face of the
    // buffer was filed.
    EXPECT_TRUE(historiesOf(store).empty());
    EXPECT_TRUE(goodsBatchesOf(store).empty());
}

// A null buffer is an error even at length 0, whereas a zero or negative length with a valid
// buffer is an empty input and returns 0.
const RejectCase kIntlStoreRejectsCases[] = {
    RejectCase{"length33", false, 33, -1},  RejectCase{"length31", false, 31, -1},
    RejectCase{"nullBuffer", true, 32, -1}, RejectCase{"nullEmpty", true, 0, -1},
    RejectCase{"zeroLength", false, 0, 0},  RejectCase{"negativeLength", false, -64, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, IntlStoreRejects, ::testing::ValuesIn(kIntlStoreRejectsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A history holds at most 20 entries. After frames 1 to 25 the five oldest have been dropped,
// leaving 6 to 25.
TEST_F(IntlStore, HistoryKeepsTheLastTwentyOldestFirst) {
    for (uint32_t frame = 1; frame <= 25; ++frame) storeFace(frame);
    IntlHistories histories = historiesOf(store);
    ASSERT_EQ(histories.size(), 1u);
    std::vector<uint32_t> expected;
    for (uint32_t frame = 6; frame <= 25; ++frame) expected.push_back(frame);
    EXPECT_EQ(frameNumbers(histories[ObjectKey{48, 1}]), expected);
}

// entries is the size of the history after a second record with this frame number and PTS has
// followed one at frame 10, PTS 500.
struct DuplicateCase {
    uint32_t frameNo;
    uint32_t pts;
    size_t entries;
};

std::ostream& operator<<(std::ostream& out, const DuplicateCase& c) {
    return out << "frame " << c.frameNo << " pts " << c.pts;
}

class IntlStoreDuplicates : public IntlStore,
                            public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(IntlStoreDuplicates, SameFrameAndPtsIsStoredOnce) {
    HostObjects first;
    first.add(INTL_CLASS_FACE, 1, 10, 500, "first");
    ASSERT_EQ(first.feed(store, 10), 0);
    HostObjects second;
    second.add(INTL_CLASS_FACE, 1, GetParam().frameNo, GetParam().pts, "second");
    // Both inputs use frame 10, so ageing removes nothing and the history size depends on the
    // duplicate rule alone.
    ASSERT_EQ(second.feed(store, 10), 0);

    IntlHistories histories = historiesOf(store);
    const IntlHistory& history = histories[ObjectKey{48, 1}];
    ASSERT_EQ(history.size(), GetParam().entries);
    // The entry already there stays first and unchanged.
    EXPECT_STREQ(static_cast<const RV_KX_OBJECT_FACE*>(history.front().pObject)->szName, "first");
}

// A record counts as a duplicate when both numbers match. A change in either one adds a second
// entry.
const DuplicateCase kIntlStoreDuplicatesCases[] = {
    DuplicateCase{10, 500, 1},
    DuplicateCase{10, 501, 2},
    DuplicateCase{11, 500, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, IntlStoreDuplicates,
                         ::testing::ValuesIn(kIntlStoreDuplicatesCases));

struct AgeCase {
    int inputFrame;
    bool kept;
};

std::ostream& operator<<(std::ostream& out, const AgeCase& c) {
    return out << "input frame " << c.inputFrame;
}

class IntlStoreAgeing : public IntlStore, public ::testing::WithParamInterface<AgeCase> {};

// Histories and goods batches age by the same rule: 0 to 99 frames behind the input survive.
TEST_P(IntlStoreAgeing, NewestEntryDecides) {
    // The older entry shows that a history ages as a whole: at input 1099 it is 149 frames behind
    // but stays, because the newest is 99 behind.
    storeFace(950);
    storeFace(1000);
    HostObjects goods;
    goods.add(INTL_CLASS_GOODS, 1, 1000, 1000);
    ASSERT_EQ(goods.feed(store, 1000), 0);

    ASSERT_EQ(inputNothing(GetParam().inputFrame), 0);
    EXPECT_EQ(historySize(ObjectKey{48, 1}), GetParam().kept ? 2u : 0u);
    // The key must disappear along with its entries. A size of 0 alone would not tell an absent
    // history from an empty one.
    EXPECT_EQ(historiesOf(store).count(ObjectKey{48, 1}), GetParam().kept ? 1u : 0u);
    EXPECT_EQ(goodsBatchesOf(store).count(1000), GetParam().kept ? 1u : 0u);
}

// The limit lies between 99 and 100 frames behind. An input frame below the stored one, such as
// 999 against 1000, drops the entry too.
const AgeCase kIntlStoreAgeingCases[] = {
    AgeCase{1000, true}, AgeCase{1099, true}, AgeCase{1100, false},
    AgeCase{999, false}, AgeCase{-1, false},
};

INSTANTIATE_TEST_SUITE_P(Table, IntlStoreAgeing, ::testing::ValuesIn(kIntlStoreAgeingCases));

TEST_F(IntlStore, RejectedRecordLeavesNoHistory) {
    // A face without its payload is not stored, and no history is made for it.
    HostObjects noPayload;
    // add returns the host itself, so the record can be reached in the same expression and its
    // payload pointer cleared before feeding.
    noPayload.add(INTL_CLASS_FACE, 5, 10, 10).record(0).pObject = nullptr;
    ASSERT_EQ(noPayload.feed(store, 10), 0);
    EXPECT_EQ(historiesOf(store).count(ObjectKey{48, 5}), 0u);
    // A later input for another object must not bring the rejected key back.
    storeFace(10);
    EXPECT_EQ(historiesOf(store).count(ObjectKey{48, 5}), 0u);
    EXPECT_EQ(historySize(ObjectKey{48, 1}), 1u);
}

// The goods record comes first, so the face behind it joins the batch and gets no history. The
// batch is keyed by frame number 7 and keeps the buffer's order.
TEST_F(IntlStore, GoodsFirstBufferIsOneBatch) {
    HostObjects host;
    host.add(INTL_CLASS_GOODS, 1, 7, 70).add(INTL_CLASS_FACE, 2, 7, 70);
    ASSERT_EQ(host.feed(store, 7), 0);
    EXPECT_TRUE(historiesOf(store).empty());
    GoodsBatches batches = goodsBatchesOf(store);
    ASSERT_EQ(batches.size(), 1u);
    const GoodsBatch& batch = batches[7];
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].byClassID, INTL_CLASS_GOODS);
    EXPECT_EQ(batch[1].byClassID, INTL_CLASS_FACE);
}

// The same two kinds of record in the opposite order: now the goods record gets a history of its
// own under class 81, and no batch is made.
TEST_F(IntlStore, FaceFirstBufferFilesEveryRecordInItsHistory) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 2, 7, 70).add(INTL_CLASS_GOODS, 1, 7, 70);
    ASSERT_EQ(host.feed(store, 7), 0);
    EXPECT_TRUE(goodsBatchesOf(store).empty());
    ASSERT_EQ(historiesOf(store).size(), 2u);
    EXPECT_EQ(historySize(ObjectKey{48, 2}), 1u);
    EXPECT_EQ(historySize(ObjectKey{81, 1}), 1u);
}

// A second goods buffer with the same frame number is appended to the existing batch and does not
// replace it, so the IDs read 1, 2, 3.
TEST_F(IntlStore, GoodsBuffersOfOneFrameShareABatch) {
    HostObjects first;
    first.add(INTL_CLASS_GOODS, 1, 7, 70).add(INTL_CLASS_GOODS, 2, 7, 70);
    HostObjects second;
    second.add(INTL_CLASS_GOODS, 3, 7, 70);
    ASSERT_EQ(first.feed(store, 7), 0);
    ASSERT_EQ(second.feed(store, 7), 0);
    GoodsBatches batches = goodsBatchesOf(store);
    ASSERT_EQ(batches.size(), 1u);
    std::vector<int32_t> ids;
    for (const StoredIntlObject& record : batches[7]) ids.push_back(record.nObjectID);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(IntlStore, ClearAllEmptiesHistoriesAndKeepsGoods) {
    storeFace(10, 1);
    storeFace(11, 1);
    storeFace(11, 2);
    HostObjects host;
    // The three records differ in PTS, so none is discarded as a duplicate.
    host.add(INTL_CLASS_TRAFFIC, 3, 11, 1)
        .add(INTL_CLASS_TRAFFIC, 3, 11, 2)
        .add(INTL_CLASS_TRAFFIC, 3, 11, 3);
    ASSERT_EQ(host.feed(store, 11), 0);
    HostObjects goods;
    goods.add(INTL_CLASS_GOODS, 1, 11, 1);
    ASSERT_EQ(goods.feed(store, 11), 0);
    ASSERT_EQ(historiesOf(store).size(), 3u);

    LogCapture log;
    store.clearAllMapListKXIfAttri();
    const auto lines = log.stop();
    EXPECT_TRUE(historiesOf(store).empty());
    EXPECT_EQ(lines.front(), "Info | Enter clearAllMapListKXIfAttri.\n");
    EXPECT_EQ(lines.back(), "Info | Leave clearAllMapListKXIfAttri.\n");
    // One release per stored entry: two for face 1, one for face 2 and three for the traffic
    // object make six. The surviving goods record adds none.
    EXPECT_EQ(countLines(lines, "Info | Enter deleteKXIfAttri.\n"), 6u);
    GoodsBatches batches = goodsBatchesOf(store);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[11].size(), 1u);
}

}  // namespace
