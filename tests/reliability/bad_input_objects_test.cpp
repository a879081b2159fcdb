/*
 * Runs a table of malformed and extreme object buffers, each against a newly opened port, and
 * compares the stored counts and then the lines drawn. Objects end up in one of two places: goods
 * in batches, the other classes in histories keyed by class and object ID, and the expected counts
 * are built separately for each. The lengths in the table rest on a 32-byte record, and the line
 * counts on four lines for each box. Two further tests look at the store for an unknown class and
 * at frame numbers that wrap.
 */
#include "bad_input_fixture.h"

#include <climits>
#include <functional>
#include <string>

// Bad object buffers through KX_InputCommonData: every row returns 0, stores exactly what it
// should, draws what it should, and leaves the port working (BadInput's TearDown).
namespace {

struct ObjectsRow {
    std::string name;
    std::function<HostObjects()> objects;
    Handover how;
    // Compared as a whole, so a row also fails when something lands in a store it did not name.
    StoredCounts stored;
    int objectLines;  // drawn at PTS and frame number 100 unless the row says otherwise
    uint32_t drawPts = 100;
    uint32_t drawFrame = 100;
};

void PrintTo(const ObjectsRow& row, std::ostream* os) { *os << row.name; }

// The object ID is fixed at 1, so objects made here differ only by class and stamps.
HostObjects one(uint8_t classID, uint32_t frameNo = 100, uint32_t pts = 100) {
    HostObjects objects;
    objects.add(classID, 1, frameNo, pts);
    return objects;
}

// addRaw passes the null pointer on as the record's payload, in a record that is otherwise well
// formed.
HostObjects withoutPayload(uint8_t classID) {
    HostObjects objects;
    objects.addRaw(classID, 1, 100, 100, nullptr);
    return objects;
}

// Expects one history entry for each object, as after a single input: two records with different
// IDs give 2 objects and 2 entries.
StoredCounts histories(size_t objects) {
    StoredCounts counts;
    counts.objects = counts.entries = objects;
    return counts;
}

// Leaves the history counts at zero: goods are expected in batches alone. A batch can hold several
// records, so the two numbers are given separately.
StoredCounts goods(size_t batches, size_t records) {
    StoredCounts counts;
    counts.goodsBatches = batches;
    counts.goodsRecords = records;
    return counts;
}

constexpr int kIntl = KX_DATATYPE_INTL;
const StoredCounts kNothing{};
const StoredCounts kOneObject = histories(1);

std::vector<ObjectsRow> objectRows() {
    const auto traffic = [] { return one(INTL_CLASS_TRAFFIC); };
    const auto twoTraffic = [] {
        HostObjects objects;
        objects.add(INTL_CLASS_TRAFFIC, 1, 100, 100).add(INTL_CLASS_TRAFFIC, 2, 100, 100);
        return objects;
    };
    // A length that is not a whole number of records loses the entire buffer: with 48 bytes, a
    // record and a half, not even the first is stored. A missing payload costs only its own
    // record, so the goods record beside a face without one is still stored and drawn. Known
    // classes need a payload, while unknown ones are stored without. For the stamps, a body at PTS
    // 65535 is drawn at PTS 0, one step on in 16 bits, but one at 0xFFFFFFFF is not.
    std::vector<ObjectsRow> rows = {
        {"NullBufferWithALength", traffic, {kIntl, 32, true}, kNothing, 0},
        {"NullBufferOfNoLength", traffic, {kIntl, 0, true}, kNothing, 0},
        {"ZeroLength", traffic, {kIntl, 0}, kNothing, 0},
        {"NegativeWholeRecords", traffic, {kIntl, -32}, kNothing, 0},
        {"MinusOne", traffic, {kIntl, -1}, kNothing, 0},
        {"SmallestInt", traffic, {kIntl, INT_MIN}, kNothing, 0},
        {"OneByteShort", traffic, {kIntl, 31}, kNothing, 0},
        {"OneByteOver", traffic, {kIntl, 33}, kNothing, 0},
        {"OneByte", traffic, {kIntl, 1}, kNothing, 0},
        {"RecordAndAHalf", twoTraffic, {kIntl, 48}, kNothing, 0},
        {"OddStartAddress", twoTraffic, {kIntl, Handover::kWhole, false, 3}, histories(2), 8},
        // Stored like any record, with no payload, and never drawn.
        {"UnknownClass0", [] { return one(0); }, {kIntl}, kOneObject, 0},
        {"UnknownClass47", [] { return one(47); }, {kIntl}, kOneObject, 0},
        {"UnknownClass49", [] { return one(49); }, {kIntl}, kOneObject, 0},
        {"UnknownClass99", [] { return one(99); }, {kIntl}, kOneObject, 0},
        {"UnknownClass255", [] { return one(255); }, {kIntl}, kOneObject, 0},
        {"FaceWithoutPayload", [] { return withoutPayload(INTL_CLASS_FACE); }, {kIntl},
         kNothing, 0},
        {"TrafficWithoutPayload", [] { return withoutPayload(INTL_CLASS_TRAFFIC); }, {kIntl},
         kNothing, 0},
        {"BodyWithoutPayload", [] { return withoutPayload(INTL_CLASS_BODY); }, {kIntl},
         kNothing, 0},
        {"GoodsWithoutPayload", [] { return withoutPayload(INTL_CLASS_GOODS); }, {kIntl},
         kNothing, 0},
        {"FaceWithoutPayloadInAGoodsBatch",
         [] {
             HostObjects objects;
             objects.add(INTL_CLASS_GOODS, 1, 100, 100).addRaw(INTL_CLASS_FACE, 2, 100, 100,
                                                                nullptr);
             return objects;
         },
         {kIntl}, goods(1, 1), 4},
        // Stamps at the ends of their range: stored, and drawn where frame window and PTS match.
        {"StampsZero", [] { return one(INTL_CLASS_BODY, 0, 0); }, {kIntl, Handover::kWhole,
         false, 0, 0}, kOneObject, 4, 0, 0},
        {"StampsAllOnes", [] { return one(INTL_CLASS_BODY, 0xFFFFFFFF, 0xFFFFFFFF); },
         {kIntl, Handover::kWhole, false, 0, -1}, kOneObject, 4, 0xFFFFFFFF, 0xFFFFFFFF},
        {"PtsBeyondSixteenBitsNeverMatchesZero",
         [] { return one(INTL_CLASS_BODY, 0xFFFFFFFF, 0xFFFFFFFF); },
         {kIntl, Handover::kWhole, false, 0, -1}, kOneObject, 0, 0, 0xFFFFFFFF},
        {"PtsAtTheWrapMatchesZero", [] { return one(INTL_CLASS_BODY, 5, 65535); },
         {kIntl, Handover::kWhole, false, 0, 5}, kOneObject, 4, 0, 5},
        {"FrameAllOnesIsFarFromZero", [] { return one(INTL_CLASS_BODY, 0xFFFFFFFF, 0); },
         {kIntl, Handover::kWhole, false, 0, -1}, kOneObject, 0, 0, 0},
    };
    // The type is the only thing wrong in these rows: the record itself is good traffic, so a
    // stored object could only mean that the code was accepted.
    for (int code : unknownDataTypes())
        rows.push_back({"UnknownDataType" + std::to_string(static_cast<unsigned>(code)), traffic,
                        {code}, kNothing, 0});
    return rows;
}

class BadObjectBuffer : public BadInput, public ::testing::WithParamInterface<ObjectsRow> {};

TEST_P(BadObjectBuffer, StoresAndDrawsOnlyWhatItShould) {
    const ObjectsRow& row = GetParam();
    const HostObjects objects = row.objects();

    EXPECT_EQ(handOver(kPort, objects.data(), objects.length(), row.how), 0);

    EXPECT_EQ(storedOn(kPort), row.stored);
    // Storing and drawing are checked apart because they can differ: an unknown class counts as
    // one stored object but draws no lines.
    const DrawnLines drawn = draw(row.drawPts, row.drawFrame);
    EXPECT_EQ(drawn.object, row.objectLines);
    // Catches lines that belong to neither objects nor motion, which the object count alone would
    // not show.
    EXPECT_EQ(drawn.other, 0);
}

INSTANTIATE_TEST_SUITE_P(, BadObjectBuffer, ::testing::ValuesIn(objectRows()),
                         [](const auto& info) { return info.param.name; });

TEST_F(BadInput, UnknownClassIsStoredWithoutAPayload) {
    HostObjects objects = one(77);
    ASSERT_EQ(objects.input(kPort, 100), 0);
    withUnit(kPort, [](CKXDataUnit& unit) {
        unit.objectStore().inspect([](const IntlHistories& histories, const GoodsBatches&) {
            // The key is class, then object ID. at() throws for a missing key, so the count is
            // asserted first; a failed assertion leaves only this lambda, not the whole test.
            ASSERT_EQ(histories.count(ObjectKey{77, 1}), 1u);
            EXPECT_EQ(histories.at(ObjectKey{77, 1}).front().pObject, nullptr);
        });
    });
}

TEST_F(BadInput, HistoryAtTheLastFrameNumberSurvivesTheWrapToZero) {
    // The call's frame number, -1, has the same bits as the record's 0xFFFFFFFF.
    ASSERT_EQ(one(INTL_CLASS_BODY, 0xFFFFFFFF, 7).input(kPort, -1), 0);
    // 0 - 0xFFFFFFFF is 1 modulo 2^32: one frame on, not four billion back.
    ASSERT_EQ(one(INTL_CLASS_TRAFFIC, 0, 7).input(kPort, 0), 0);
    // Both records have ID 1, but the class is part of the key, so they count as two objects with
    // one entry each. Had the second input aged the first one out, this would be one.
    EXPECT_EQ(storedOn(kPort), histories(2));
}

}  // namespace
