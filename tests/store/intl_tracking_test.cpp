// The selection with tracking: which entry's labels are drawn, and where its box is put.
#include "host_objects.h"
#include "store/box_interpolation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>

// Found by argument lookup, next to IntlBox.
static bool operator==(const IntlBox& a, const IntlBox& b) {
    // Exact comparison of all four values: a box that is one unit off after rounding counts as
    // different.
    return a.cx == b.cx && a.cy == b.cy && a.hw == b.hw && a.hh == b.hh;
}

static std::ostream& operator<<(std::ostream& os, const IntlBox& b) {
    return os << "{" << b.cx << ", " << b.cy << ", " << b.hw << ", " << b.hh << "}";
}

namespace {

constexpr uint32_t kFrame = 500;

// An entry takes the common frame number unless a case sets its own, so most rows vary the PTS
// alone.
struct Entry {
    uint32_t pts;
    IntlBox box;
    uint32_t frameNo = kFrame;
};

// drawnFrame stands last because it has a default, which lets rows leave it out.
struct TrackingCase {
    const char* name;
    std::vector<Entry> entries;  // fed oldest first, one input each; the face is named "p<pts>"
    uint32_t drawnPts;
    FrameTracking tracking;
    uint32_t labelsOf;  // pts of the entry whose copy is drawn
    IntlBox box;        // where the copy's box is
    uint32_t drawnFrame = kFrame;
};

void PrintTo(const TrackingCase& c, std::ostream* os) { *os << c.name; }

// The number is the largest PTS gap between two entries that may still be bridged. With the flag
// off, the nearest entry keeps its own box.
constexpr FrameTracking kOn{true, 250};
constexpr FrameTracking kOff{false, 250};
constexpr IntlBox kA{1000, 3000, 200, 400};
constexpr IntlBox kB{2000, 3500, 300, 500};

class Tracking : public ::testing::TestWithParam<TrackingCase> {
protected:
    // The box is written into the host's record before feeding, since the store takes its own copy
    // of the payload. The name carries the PTS, so the drawn label tells which entry was copied.
    void feed(const Entry& e) {
        HostObjects host;
        host.add(INTL_CLASS_FACE, 1, e.frameNo, e.pts, "p" + std::to_string(e.pts));
        writeIntlBox(host.record(0), e.box);
        ASSERT_EQ(host.feed(objects, static_cast<int>(e.frameNo)), 0);
    }

    CKXObjectStore objects;
    CKXFrameObjects frame;
};

// Labels and envelope come from one entry while the box may lie between two, so they are checked
// separately.
TEST_P(Tracking, DrawsTheNearerEntryWithTheInterpolatedBox) {
    const TrackingCase& c = GetParam();
    for (const Entry& e : c.entries) feed(e);
    objects.selectFrameObjects(c.drawnFrame, c.drawnPts, frame, c.tracking);
    ASSERT_EQ(chosenObjects(frame), std::vector<std::string>{"face:p" + std::to_string(c.labelsOf)});
    IntlBox box{};
    ASSERT_TRUE(readIntlBox(frame[0], box));
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(frame[0].nPTS, c.labelsOf) << "the envelope is the nearer entry's";

    // Nothing stored moved.
    const IntlHistories held = historiesOf(objects);
    // Interpolation must write to the frame's copy alone. A stored box that moved would distort
    // the selections that follow.
    ASSERT_EQ(held.at(ObjectKey{48, 1}).size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        ASSERT_TRUE(readIntlBox(held.at(ObjectKey{48, 1})[i], box));
        EXPECT_EQ(box, c.entries[i].box) << "stored entry " << i;
    }
}

// In NearerAfter, 108 lies 8 of 10 ticks from A to B, so cx is 1000 + 1000 * 8 / 10 = 1800, and
// the labels are those of 110, which is 2 ticks off. Across the wrap, 65530 to 4 is also 10 ticks,
// so 0 lies 6 along and cx is 1600. For the frame window, drawn frame 259 is 241 from 500 but 251
// from 510, so the second entry is no candidate and A's box stays.
const TrackingCase kTrackingCases[] = {
    {"Midway_TieToTheEarlier", {{100, kA}, {110, kB}}, 105, kOn, 100, {1500, 3250, 250, 450}},
    {"NearerAfter", {{100, kA}, {110, kB}}, 108, kOn, 110, {1800, 3400, 280, 480}},
    {"NearerBefore", {{100, kA}, {110, kB}}, 101, kOn, 100, {1100, 3050, 210, 410}},
    {"OnTheFirstEntry", {{100, kA}, {110, kB}}, 100, kOn, 100, kA},
    {"OnTheSecondEntry", {{100, kA}, {110, kB}}, 110, kOn, 110, kB},
    {"FlagOff", {{100, kA}, {110, kB}}, 108, kOff, 110, kB},
    {"FlagOffTiesToTheOlder", {{110, kB}, {100, kA}}, 105, kOff, 110, kB},
    // Fed in the other order: the tie still goes to the earlier stamp, not the older entry.
    {"TieToTheEarlierStampNotTheOlderEntry", {{110, kB}, {100, kA}}, 105, kOn, 100,
     {1500, 3250, 250, 450}},
    {"BeyondTheNewest", {{100, kA}, {110, kB}}, 115, kOn, 110, kB},
    {"BeforeTheOldest", {{100, kA}, {110, kB}}, 95, kOn, 100, kA},
    {"NearestOnEachSide", {{90, kB}, {100, kA}, {110, kB}, {120, kA}}, 104, kOn, 100,
     {1400, 3200, 240, 440}},
    {"GapAboveTheDefault", {{100, kA}, {400, kB}}, 250, kOn, 100, kA},
    {"GapWithinAWiderMaximum", {{100, kA}, {400, kB}}, 250, {true, 300}, 100,
     {1500, 3250, 250, 450}},
    {"GapEqualToTheMaximum", {{100, kA}, {110, kB}}, 105, {true, 10}, 100, {1500, 3250, 250, 450}},
    {"GapOneAboveTheMaximum", {{100, kA}, {110, kB}}, 106, {true, 9}, 110, kB},
    // The later entry is 280 ticks off: no candidate, however wide the gap allowed.
    {"OtherSideBeyondThePtsTolerance", {{100, kA}, {400, kB}}, 120, {true, 1000}, 100, kA},
    {"OtherSideOutsideTheFrameWindow", {{100, kA}, {110, kB, 510}}, 105, kOn, 100, kA, 259},
    {"AcrossTheWrap", {{65530, kA}, {4, kB}}, 65535, kOn, 65530, {1500, 3250, 250, 450}},
    {"AcrossTheWrapAtZero", {{65530, kA}, {4, kB}}, 0, kOn, 4, {1600, 3300, 260, 460}},
    {"RoundsToTheNearestUnit", {{100, kA}, {110, {2001, 3004, 203, 400}}}, 103, kOn, 100,
     {1300, 3001, 201, 400}},
    {"HalvesAwayFromZero", {{100, {1000, -1000, 3, -3}}, {110, {1001, -1001, 4, -4}}}, 105, kOn,
     100, {1001, -1001, 4, -4}},
    // 1301.5 exactly, which a floating-point 0.3 would round down.
    {"ExactHalfOffTheMidpoint", {{100, kA}, {110, {2005, 3000, 200, 400}}}, 103, kOn, 100,
     {1302, 3000, 200, 400}},
    {"ExtremesStayInRange", {{100, {-32768, 32767, 0, 0}}, {110, {32767, -32768, 0, 0}}}, 105, kOn,
     100, {-1, -1, 0, 0}},
};

// The row names become part of the test names, so each must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Table, Tracking, ::testing::ValuesIn(kTrackingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackingSelection, ClassesWithoutPayloadAndGoodsBatchesAreNotInterpolated) {
    CKXObjectStore objects;
    CKXFrameObjects frame;
    // The two entries differ in PTS, so both are kept and lie on either side of 105, with no box
    // to interpolate between them.
    ASSERT_EQ(HostObjects().add(7, 1, kFrame, 100).add(7, 1, kFrame, 110).feed(objects, kFrame), 0);
    objects.selectFrameObjects(kFrame, 105, frame, kOn);
    EXPECT_EQ(chosenObjects(frame), std::vector<std::string>{"class 7"});

    // The histories have to go first, since they would otherwise be drawn in place of the goods
    // batches.
    objects.clearAllMapListKXIfAttri();
    // The batches land on frames 600 and 610, because a shared frame number would merge them into
    // one.
    for (uint32_t pts : {100u, 110u}) {
        HostObjects goods;
        goods.add(INTL_CLASS_GOODS, 1, kFrame + pts, pts, "g" + std::to_string(pts));
        writeIntlBox(goods.record(0), pts == 100 ? kA : kB);
        ASSERT_EQ(goods.feed(objects, static_cast<int>(kFrame + pts)), 0);
    }
    // Frame 605 and PTS 105 lie midway between the batches, so the tie goes to the lower frame
    // number. An interpolated box would have cx 1500, but A's 1000 is expected.
    objects.selectFrameObjects(kFrame + 105, 105, frame, kOn);
    ASSERT_EQ(chosenObjects(frame), std::vector<std::string>{"goods:g100"});
    IntlBox box{};
    ASSERT_TRUE(readIntlBox(frame[0], box));
    EXPECT_EQ(box, kA);
}

}  // namespace
