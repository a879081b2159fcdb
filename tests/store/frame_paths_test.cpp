// Objects' paths as the selection copies them: the history's entries from the oldest up to the
// drawn one, each with its box and stamps, then the interpolated box when the frame drew one;
// nothing without the request; no allocation for a frame like the last.
#include "failing_allocation.h"
#include "host_objects.h"
#include "store/box_interpolation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrame = 500;

// An entry's box follows from its PTS, so a path reads as the stamps it went through.
IntlBox boxAt(uint32_t pts) {
    const int16_t p = static_cast<int16_t>(pts % 4000);
    return {static_cast<int16_t>(p * 2), static_cast<int16_t>(p + 100), 40, 60};
}

// A place expected on the path: an entry's PTS, or the drawn PTS with an interpolated box.
struct Place {
    uint32_t pts;
    bool interpolated = false;
    IntlBox box = {};  // interpolated places only
};

struct PathCase {
    const char* name;
    std::vector<uint32_t> entries;  // PTS, fed oldest first, frame numbers kFrame + i
    uint32_t drawnPts;
    FrameTracking tracking;
    std::vector<Place> path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

FrameTracking paths(bool interpolate = false, bool completeReports = false) {
    FrameTracking tracking;
    tracking.interpolate = interpolate;
    tracking.completeReports = completeReports;
    tracking.paths = true;
    return tracking;
}

class Paths : public ::testing::TestWithParam<PathCase> {
protected:
    void feed(uint32_t frameNo, uint32_t pts, int32_t id = 1) {
        HostObjects host;
        host.add(INTL_CLASS_FACE, id, frameNo, pts, "p" + std::to_string(pts));
        writeIntlBox(host.record(0), boxAt(pts));
        ASSERT_EQ(host.feed(objects, static_cast<int>(frameNo)), 0);
    }

    CKXObjectStore objects;
    CKXFrameObjects frame;
};

TEST_P(Paths, LeadThroughTheEntriesUpToTheDrawnOne) {
    const PathCase& c = GetParam();
    for (size_t i = 0; i < c.entries.size(); ++i)
        feed(kFrame + static_cast<uint32_t>(i), c.entries[i]);
    objects.selectFrameObjects(kFrame, c.drawnPts, frame, c.tracking);
    ASSERT_EQ(frame.size(), 1u);
    const ObjectPathView path = frame.path(0);
    ASSERT_EQ(path.size(), c.path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE(i);
        const Place& expected = c.path[i];
        const ObjectPathPoint& point = path[i];
        EXPECT_EQ(point.pts, expected.pts);
        EXPECT_EQ(point.interpolated, expected.interpolated);
        const IntlBox box = expected.interpolated ? expected.box : boxAt(expected.pts);
        EXPECT_EQ(point.box.cx, box.cx);
        EXPECT_EQ(point.box.cy, box.cy);
        EXPECT_EQ(point.bottomX(), box.cx);
        EXPECT_EQ(point.bottomY(), box.cy + box.hh);
        EXPECT_EQ(point.centreY(), box.cy);
        if (expected.interpolated) {
            EXPECT_EQ(point.frameNo, kFrame);
            // The path ends where the frame drew the box.
            IntlBox drawn{};
            ASSERT_TRUE(readIntlBox(frame[0], drawn));
            EXPECT_EQ(drawn.cx, point.box.cx);
            EXPECT_EQ(drawn.cy, point.box.cy);
        } else {
            size_t fed = 0;
            while (c.entries[fed] != expected.pts) ++fed;
            EXPECT_EQ(point.frameNo, kFrame + fed);
        }
    }
}

// Between 200 (box cx 400, cy 300) and 300 (cx 600, cy 400) at 250 and 260.
const PathCase kPathCases[] = {
    {"NearestIsTheLast", {100, 200, 300}, 310, paths(), {{100}, {200}, {300}}},
    {"EntriesAheadOfTheDrawnOneLeftOut", {100, 200, 300, 400, 500}, 290, paths(),
     {{100}, {200}, {300}}},
    {"OneEntry", {100}, 100, paths(), {{100}}},
    {"InterpolatedEndsThePath", {100, 200, 300, 400}, 250, paths(true),
     {{100}, {200}, {250, true, {500, 350, 40, 60}}}},
    {"InterpolatedNearerTheLaterEntry", {100, 200, 300, 400}, 260, paths(true),
     {{100}, {200}, {260, true, {520, 360, 40, 60}}}},
    {"OnAnEntryNothingInterpolated", {100, 200, 300, 400}, 300, paths(true),
     {{100}, {200}, {300}}},
    {"InterpolationOffDrawsTheNearest", {100, 200, 300, 400}, 260, paths(),
     {{100}, {200}, {300}}},
};

INSTANTIATE_TEST_SUITE_P(Table, Paths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// boxAt's values across the wrap, worked out once: PTS 65500 is box {2 * 1500, 1600}, 64 is
// {128, 164}; at 14, 50 ticks after the one and 50 before the other, midway.
TEST_F(Paths, AcrossTheWrapMidwayBetweenItsNeighbours) {
    feed(kFrame, 65500);
    feed(kFrame + 1, 64);
    objects.selectFrameObjects(kFrame, 14, frame, paths(true));
    const ObjectPathView path = frame.path(0);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_TRUE(path.back().interpolated);
    EXPECT_EQ(path.back().box.cx, (boxAt(65500).cx + boxAt(64).cx) / 2);
    EXPECT_EQ(path.back().box.cy, (boxAt(65500).cy + boxAt(64).cy) / 2);
}

TEST_F(Paths, NoneWithoutTheRequestNorForGoodsBatches) {
    for (uint32_t pts : {100u, 200u}) feed(kFrame, pts);
    objects.selectFrameObjects(kFrame, 200, frame);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_TRUE(frame.path(0).empty());
    EXPECT_TRUE(frame.path(5).empty());

    objects.clearAllMapListKXIfAttri();
    HostObjects goods;
    goods.add(INTL_CLASS_GOODS, 1, kFrame, 100, "g").add(INTL_CLASS_GOODS, 2, kFrame, 100, "h");
    ASSERT_EQ(goods.feed(objects, kFrame), 0);
    objects.selectFrameObjects(kFrame, 100, frame, paths());
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_TRUE(frame.path(0).empty());
    EXPECT_TRUE(frame.path(1).empty());
}

// Each object its own path, in drawing order; the histories' 20 entries at most.
TEST_F(Paths, EveryObjectItsOwnPathOfAtMostTwentyEntries) {
    for (uint32_t i = 0; i < 30; ++i) feed(kFrame + i, 1000 + 10 * i, 1);
    // Input frame numbers only go forward: one behind the newest would age every history.
    feed(kFrame + 29, 1280, 2);
    feed(kFrame + 29, 1300, 2);
    objects.selectFrameObjects(kFrame + 29, 1290, frame, paths());
    ASSERT_EQ(frame.size(), 2u);
    const ObjectPathView first = frame.path(0), second = frame.path(1);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first[0].pts, 1100u);
    EXPECT_EQ(first.back().pts, 1290u);
    // 1280 and 1300 lie as near: the older is drawn, and the newer is left out.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].pts, 1280u);
}

TEST_F(Paths, WithCompleteReportsUpToTheReportsEntry) {
    for (uint32_t i = 0; i < 4; ++i) feed(kFrame + i, 100 + 100 * i);
    objects.noteCompleteReport(KX_REPORT_FACE, kFrame + 1, 200);
    objects.noteCompleteReport(KX_REPORT_FACE, kFrame + 2, 300);
    objects.selectFrameObjects(kFrame + 1, 230, frame, paths(false, true));
    ASSERT_EQ(frame.size(), 1u);
    ASSERT_EQ(frame.path(0).size(), 2u);
    EXPECT_EQ(frame.path(0).back().pts, 200u);
    EXPECT_FALSE(frame.path(0).back().interpolated);

    objects.selectFrameObjects(kFrame + 1, 250, frame, paths(true, true));
    const ObjectPathView path = frame.path(0);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1].pts, 200u);
    EXPECT_TRUE(path[2].interpolated);
    EXPECT_EQ(path[2].box.cx, 500);
}

TEST_F(Paths, AFrameLikeTheLastAllocatesNothing) {
    for (uint32_t i = 0; i < 20; ++i)
        for (int32_t id = 1; id <= 40; ++id) feed(kFrame + i, 100 + 10 * i, id);
    objects.selectFrameObjects(kFrame + 10, 195, frame, paths(true));
    ASSERT_EQ(frame.size(), 40u);
    failing_allocation::failAfter(0);
    objects.selectFrameObjects(kFrame + 10, 196, frame, paths(true));
    const bool allocated = !failing_allocation::failurePending();
    failing_allocation::stopFailing();
    EXPECT_FALSE(allocated);
    ASSERT_EQ(frame.size(), 40u);
    EXPECT_EQ(frame.path(39).size(), 11u);
}

}  // namespace
