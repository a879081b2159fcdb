/*
 * Feeds objects into a store, asks it for the objects to draw at a given frame number and PTS, and
 * compares the result with a list of names. Input goes through store or storeFace. The draw helper
 * then runs the selection and turns the frame into text with chosenObjects. Histories are tested
 * first, then goods batches, then the frame itself: who owns its copies, how it grows, and whether
 * it allocates when reused.
 */
#include "failing_allocation.h"
#include "host_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

using Drawn = std::vector<std::string>;

// What the selection chooses, as the names of the objects it copies out.
class Selection : public ::testing::Test {
protected:
    // inputFrame drives the ageing of what is already stored, so it must suit the records fed
    // earlier as well as the new ones.
    void store(const HostObjects& host, int inputFrame) {
        ASSERT_EQ(host.feed(objects, inputFrame), 0);
    }
    void storeFace(int32_t id, uint32_t frameNo, uint32_t pts, const std::string& name) {
        store(HostObjects().add(INTL_CLASS_FACE, id, frameNo, pts, name),
              static_cast<int>(frameNo));
    }
    // The same frame object is refilled by each draw, so a result has to be compared before the
    // next one is made.
    Drawn draw(uint32_t frameNo, uint32_t pts) {
        objects.selectFrameObjects(frameNo, pts, frame);
        return chosenObjects(frame);
    }

    CKXObjectStore objects;
    CKXFrameObjects frame;
};

struct FrameCase {
    uint32_t drawnFrame;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c) {
    return out << "frame " << c.drawnFrame;
}

class SelectionFrameWindow : public Selection, public ::testing::WithParamInterface<FrameCase> {};

// The drawn PTS equals the stored one, which leaves the frame distance as the sole reason to draw
// or not.
TEST_P(SelectionFrameWindow, WithinTwoHundredFifty) {
    storeFace(1, 1000, 300, "a");
    EXPECT_EQ(draw(GetParam().drawnFrame, 300), GetParam().drawn ? Drawn{"face:a"} : Drawn{});
}

// The window includes its ends on both sides: 750 and 1250 are 250 from frame 1000 and draw, while
// 749 and 1251 are 251 away and do not.
const FrameCase kSelectionFrameWindowCases[] = {
    FrameCase{1000, true}, FrameCase{750, true},   FrameCase{1250, true},
    FrameCase{749, false}, FrameCase{1251, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionFrameWindow,
                         ::testing::ValuesIn(kSelectionFrameWindowCases));

struct PtsCase {
    std::vector<uint32_t> entryPts;  // oldest first, named "p<pts>"
    uint32_t drawnPts;
    std::string drawn;  // empty: nothing
};

std::ostream& operator<<(std::ostream& out, const PtsCase& c) {
    return out << "drawn pts " << c.drawnPts << " expects " << c.drawn;
}

class SelectionPts : public Selection, public ::testing::WithParamInterface<PtsCase> {};

// The entries share one object and one frame number, so the PTS distance alone picks between them.
// Their names carry the PTS to show which one won.
TEST_P(SelectionPts, NearestOnTheCircleTiesToTheOlder) {
    for (uint32_t pts : GetParam().entryPts) storeFace(1, 50, pts, "p" + std::to_string(pts));
    const Drawn expected = GetParam().drawn.empty() ? Drawn{} : Drawn{"face:" + GetParam().drawn};
    EXPECT_EQ(draw(50, GetParam().drawnPts), expected);
}

// Distance is taken on a circle of 65536: from 65530 to 4 is 10, but from 65000 to 4 is 540 and
// too far. In the tie 895 and 905 against 900, both 5 away, the entry fed first wins. The
// tolerance of 250 is inclusive, so 1150 draws and 1151 does not.
const PtsCase kSelectionPtsCases[] = {
    PtsCase{{65530}, 4, "p65530"},       PtsCase{{65000}, 4, ""},
    PtsCase{{3}, 65533, "p3"},           PtsCase{{895, 905}, 900, "p895"},
    PtsCase{{905, 895}, 900, "p905"},    PtsCase{{890, 903}, 900, "p903"},
    PtsCase{{1150, 1151}, 900, "p1150"}, PtsCase{{1151}, 900, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionPts, ::testing::ValuesIn(kSelectionPtsCases));

// Frames 100 and 351 are 251 apart, one more than the window, so each draw finds a candidate for
// just one of the two faces. Ageing runs before the new records are filed, so both are still held.
TEST_F(Selection, ObjectWithoutCandidateDrawsNothingOthersDraw) {
    store(HostObjects()
              .add(INTL_CLASS_FACE, 1, 100, 500, "near")
              .add(INTL_CLASS_FACE, 2, 351, 500, "far"),
          351);
    EXPECT_EQ(draw(100, 500), Drawn{"face:near"});
    EXPECT_EQ(draw(351, 500), Drawn{"face:far"});
}

// The order is that of the key texts: "48.10" comes before "48.9" because '1' is less than '9'.
// The order in which the host added the records has no effect.
TEST_F(Selection, KeysDrawInByteOrder) {
    HostObjects host;
    host.add(INTL_CLASS_TRAFFIC, 1, 10, 10)
        .add(INTL_CLASS_FACE, 9, 10, 10, "nine")
        .add(INTL_CLASS_FACE, 10, 10, 10, "ten")
        .add(INTL_CLASS_BODY, 0, 10, 10);
    store(host, 10);
    EXPECT_EQ(draw(10, 10), (Drawn{"face:ten", "face:nine", "traffic", "body"}));
}

// The goods batch matches the drawn frame and PTS both times, yet it is no longer chosen once the
// face has a history.
TEST_F(Selection, HistoriesShadowGoodsBatches) {
    store(HostObjects().add(INTL_CLASS_GOODS, 1, 10, 10, "g"), 10);
    EXPECT_EQ(draw(10, 10), Drawn{"goods:g"});
    storeFace(1, 10, 10, "f");
    EXPECT_EQ(draw(10, 10), Drawn{"face:f"});
}

struct GoodsCase {
    uint32_t drawnFrame;
    uint32_t drawnPts;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const GoodsCase& c) {
    return out << "frame " << c.drawnFrame << " pts " << c.drawnPts;
}

class SelectionGoods : public Selection, public ::testing::WithParamInterface<GoodsCase> {};

// Window 100 on the first record's frame number, PTS tolerance 1000.
TEST_P(SelectionGoods, FirstRecordDecides) {
    // The second record lies far outside both limits and is still drawn, so the batch is taken or
    // left as a whole.
    store(HostObjects()
              .add(INTL_CLASS_GOODS, 1, 500, 2000, "g")
              .add(INTL_CLASS_GOODS, 2, 900, 9000, "h"),
          500);
    const Drawn expected = GetParam().drawn ? Drawn{"goods:g", "goods:h"} : Drawn{};
    EXPECT_EQ(draw(GetParam().drawnFrame, GetParam().drawnPts), expected);
}

// Both limits are inclusive: frames 400 and 600 are 100 from 500, and PTS 1000 is 1000 from 2000.
// Frame 601 and PTS 3001 each miss by one.
const GoodsCase kSelectionGoodsCases[] = {
    GoodsCase{600, 2000, true}, GoodsCase{400, 2000, true}, GoodsCase{601, 2000, false},
    GoodsCase{500, 2900, true}, GoodsCase{500, 1000, true}, GoodsCase{500, 3001, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionGoods, ::testing::ValuesIn(kSelectionGoodsCases));

TEST_F(Selection, GoodsBatchesTieToTheLowerFrameNumber) {
    store(
        HostObjects().add(INTL_CLASS_GOODS, 1, 10, 95, "low").add(INTL_CLASS_FACE, 2, 10, 0, "lf"),
        10);
    store(HostObjects()
              .add(INTL_CLASS_GOODS, 1, 20, 105, "high")
              .add(INTL_CLASS_FACE, 2, 20, 0, "hf"),
          20);
    // PTS 95 and 105 are both 5 from 100, so the lower frame number wins. At 104 the distances are
    // 9 and 1, and the later batch is taken. The face in each buffer follows the goods record at
    // its head.
    EXPECT_EQ(draw(15, 100), (Drawn{"goods:low", "face:lf"}));
    EXPECT_EQ(draw(15, 104), (Drawn{"goods:high", "face:hf"}));
}

// The copies belong to the frame: they outlive the store's records and may be changed.
TEST_F(Selection, CopiesOutliveTheStoredRecords) {
    storeFace(1, 10, 10, "a");
    store(HostObjects().add(99, 2, 10, 10), 10);
    ASSERT_EQ(draw(10, 10), (Drawn{"face:a", "class 99"}));
    const IntlHistories held = historiesOf(objects);
    const RV_KX_INTL_OBJECT* stored = &held.at(ObjectKey{48, 1}).front();
    EXPECT_NE(frame[0].pObject, stored->pObject);
    EXPECT_EQ(std::memcmp(frame[0].pObject, stored->pObject, sizeof(RV_KX_OBJECT_FACE)), 0);
    EXPECT_EQ(frame[1].pObject, nullptr);

    // Clearing releases the stored records, so the pointer named stored must not be followed after
    // this. The write and the check below touch the frame's own copies.
    objects.clearAllMapListKXIfAttri();
    static_cast<RV_KX_OBJECT_FACE*>(frame[0].pObject)->szName[0] = 'b';
    EXPECT_EQ(chosenObjects(frame), (Drawn{"face:b", "class 99"}));
}

// Payloads follow their envelopes when the frame's storage grows.
TEST_F(Selection, EveryObjectOfAGrowingFrameKeepsItsPayload) {
    HostObjects host;
    Drawn expected;
    // IDs 10 to 49 all have two digits, so their text order equals their numeric order and the
    // expected list can be built in the same loop.
    for (int32_t id = 10; id < 50; ++id) {
        host.add(INTL_CLASS_FACE, id, 5, 5, "n" + std::to_string(id));
        expected.push_back("face:n" + std::to_string(id));
    }
    store(host, 5);
    EXPECT_EQ(draw(5, 5), expected);
}

TEST_F(Selection, AllocatesNothingOnceWarm) {
    store(HostObjects()
              .add(INTL_CLASS_FACE, 1, 10, 10, "a")
              .add(INTL_CLASS_TRAFFIC, 2, 10, 10)
              .add(INTL_CLASS_BODY, 3, 10, 10),
          10);
    // This first draw lets the frame obtain its storage, which the next selection is expected to
    // reuse.
    ASSERT_EQ(draw(10, 10).size(), 3u);

    // With the failure armed, a selection that allocates uses it up, and one that does not leaves
    // it pending. Failing must be switched off before the expectations, which build strings and so
    // allocate themselves.
    failing_allocation::failAfter(0);
    objects.selectFrameObjects(10, 11, frame);
    const bool allocated = !failing_allocation::failurePending();
    failing_allocation::stopFailing();
    EXPECT_FALSE(allocated);
    EXPECT_EQ(chosenObjects(frame), (Drawn{"face:a", "traffic", "body"}));
}

}  // namespace
