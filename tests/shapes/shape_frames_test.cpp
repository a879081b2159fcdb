// What a frame sends to the drawer for a port's shapes, as tables: the texts of labels, counts
// and clocks; flashes by count and by event around the PTS circle; shapes under or over the
// objects; and a set replaced while another thread draws, seen whole or not at all.
#include "recording_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects the text of the recorded String calls. Comparing the result with a whole vector checks
// how many strings were drawn as well as their wording, so an expected {} demands that no string
// was sent.
std::vector<std::string> texts(const RecordingDrawer& drawer) {
    std::vector<std::string> all;
    for (const DrawCall& call : drawer.of(DrawCall::String)) all.push_back(call.text);
    return all;
}

// One shape and the complete list of strings its frame must draw. The label is a bare pointer, so
// what it points to has to outlive the table: a literal, or kLongName below.
struct LabelCase {
    const char* name;
    uint16_t kind;
    uint16_t flags;
    const char* label;
    std::vector<KX_POINT_F> points;
    std::vector<std::string> texts;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

// Stands before kLabels because that table takes its c_str() while it is being initialised, and
// objects in one source file are initialised in the order they are written. Its 300 characters are
// 45 more than the label that is expected back.
const std::string kLongName(300, 'x');
const KX_POINT_F kSquare[] = {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}};

// A count is appended to the label, or stands alone when the label is empty: "Door" gives "Door
// 1", "" gives "1". A clock's label is a strftime-style format. If the formatted time does not
// fit, the case expects no string at all, not a shortened one.
const LabelCase kLabels[] = {
    {"ZoneCount", KX_SHAPE_ZONE, KX_SHAPE_COUNT, "Door", {std::begin(kSquare), std::end(kSquare)}, {"Door 1"}},
    {"ZoneCountUnlabelled", KX_SHAPE_ZONE, KX_SHAPE_COUNT, "", {std::begin(kSquare), std::end(kSquare)}, {"1"}},
    {"ZoneLabelOnly", KX_SHAPE_ZONE, 0, "Shop", {std::begin(kSquare), std::end(kSquare)}, {"Shop"}},
    {"LineCount", KX_SHAPE_LINE, KX_SHAPE_COUNT, "Gate", {{0, 5000}, {8000, 5000}}, {"Gate in 0 out 0"}},
    {"Text", KX_SHAPE_TEXT, 0, "Camera 7", {{100, 100}}, {"Camera 7"}},
    {"ClockUtc", KX_SHAPE_TEXT, KX_SHAPE_CLOCK | KX_SHAPE_UTC, "%Y-%m-%d %H:%M:%S", {{100, 100}},
     {"2023-11-14 22:13:20"}},
    {"ClockOverflowingIsEmpty", KX_SHAPE_TEXT, KX_SHAPE_CLOCK | KX_SHAPE_UTC,
     "%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y",
     {{100, 100}}, {}},
    {"LabelCutAt255Bytes", KX_SHAPE_TEXT, 0, kLongName.c_str(), {{100, 100}}, {std::string(255, 'x')}},
    {"LabelCutBeforeACharacter", KX_SHAPE_TEXT, 0,
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD",
     {{100, 100}}, {std::string(0, ' ')}},
};

// The parameterised tests register under "Cases/ShapeLabels", so the plain TEST further down, also
// named ShapeLabels, is a suite of its own and does not clash with this fixture.
class ShapeLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(ShapeLabels, SayWhatTheShapeCountsOrTheClockShows) {
    const LabelCase& c = GetParam();
    RecordingPort port;
    ShapeBuilder set;
    set.add(1, c.kind, c.points, 0xFFFFFF, c.flags, c.label);
    ASSERT_EQ(port.send(set), 0);
    // Fixes the time the clock cases show, in microseconds since 1970: 1700000000123456 is
    // 1700000000 seconds and a fraction, which is 22:13:20 UTC on 14 November 2023. The fraction
    // does not show, as the format stops at seconds.
    KX_FRAME_TIME time{sizeof time, 0, 1700000000123456};
    ASSERT_EQ(port.ioctl(KX_IOCTL_SET_FRAME_TIME, &time, sizeof time), 0);
    // The body stands at the middle of kSquare, so the zone cases count 1, while the wire at y =
    // 5000 is never crossed and stays at "in 0 out 0". Mind the argument order: inputBody takes
    // the frame number before the PTS, draw the PTS before the frame number.
    ASSERT_EQ(port.inputBody(5, 2000, 2000, 10, 1000), 0);
    port.draw(1000, 10);
    std::vector<std::string> expected = c.texts;
    if (std::string(c.name) == "LabelCutBeforeACharacter") expected = {std::string(c.label, 255)};
    EXPECT_EQ(texts(port.drawer), expected);
}

// The case's name becomes part of the test's name, so names must be unique in the table and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeLabels, testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

// No frame time is sent here, unlike in the table's test, so the clock has to fall back on the
// system's time.
TEST(ShapeLabels, AClockOfTheSystemsTimeShowsTheYearNow) {
    RecordingPort port;
    ShapeBuilder set;
    set.add(1, KX_SHAPE_TEXT, {{0, 0}}, 0xFFFFFF, KX_SHAPE_CLOCK | KX_SHAPE_UTC, "%Y");
    ASSERT_EQ(port.send(set), 0);
    port.draw(0, 0);
    const std::vector<std::string> drawn = texts(port.drawer);
    ASSERT_EQ(drawn.size(), 1u);
    // A lower bound, since the year drawn depends on when the test runs. Text that is no number
    // makes stoi throw, which also fails the test.
    EXPECT_GE(std::stoi(drawn[0]), 2024);
}

// The zone's outline pen (3 pixels wide): red, or green while it flashes.
bool flashing(const RecordingDrawer& drawer) {
    // Both channels are compared so that a white or yellow pen, whose red is high too, does not
    // pass for the green of a flash.
    for (const DrawCall& call : drawer.of(DrawCall::CreatePen))
        if (call.color.g > 0.5f && call.color.r < 0.5f) return true;
    // A frame that created no pen also ends here, so "not flashing" by itself does not prove that
    // the zone was drawn.
    return false;
}

// The event's stamp is 32 bits wide so that a case can give one beyond the 16-bit PTS. The draws
// run in order on one port, so each starts from the state the earlier ones left.
struct FlashCase {
    const char* name;
    uint32_t eventPts;
    std::vector<std::pair<uint32_t, bool>> draws;  // drawn PTS, flashing
};

void PrintTo(const FlashCase& c, std::ostream* out) { *out << c.name; }

// A flash covers the stamp and the 499 ticks after it, modulo 65536. From 65300 it ends at 65800 -
// 65536 = 264, so 263 still flashes and 264 does not. A stamp of 65636 counts as 100 and ends at
// 600. The first case goes back to 1000 after 1500 and expects no flash: one that has ended does
// not start again.
const FlashCase kFlashes[] = {
    {"FromTheEventsPtsFor500Ticks", 1000, {{999, false}, {1000, true}, {1499, true}, {1500, false}, {1000, false}}},
    {"AnEventAheadWaitsForIt", 3000, {{1000, false}, {2999, false}, {3000, true}, {3400, true}, {3600, false}}},
    {"AroundTheWrap", 65300, {{65299, false}, {65300, true}, {65535, true}, {263, true}, {264, false}}},
    {"AStampBeyond16BitsIsOnTheCircle", 65536 + 100, {{100, true}, {599, true}, {600, false}}},
};

class ShapeFlashes : public testing::TestWithParam<FlashCase> {};

TEST_P(ShapeFlashes, LastFromTheEventsPtsFor500TicksOfTheDrawnPts) {
    RecordingPort port;
    ShapeBuilder set;
    KX_SHAPE& zone = set.add(1, KX_SHAPE_ZONE, {std::begin(kSquare), std::end(kSquare)}, 0x0000FF);
    zone.flashColor = 0x00FF00;
    zone.lineWidth = 3;  // drawn with a pen the recording drawer keeps
    ASSERT_EQ(port.send(set), 0);
    // The event is sent once, before the first draw; what follows depends on the PTS of the draws
    // alone.
    KX_SHAPE_EVENT event{sizeof event, 1, GetParam().eventPts, 0};
    ASSERT_EQ(port.ioctl(KX_IOCTL_SHAPE_EVENT, &event, sizeof event), 0);
    for (const auto& draw : GetParam().draws) {
        // The frame number stays 1 while the PTS moves, so the flash cannot be timed by frames. A
        // false expected after a true also relies on the drawer holding the latest draw's calls
        // and not those of earlier ones.
        port.draw(draw.first, 1);
        EXPECT_EQ(flashing(port.drawer), draw.second) << "at " << draw.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeFlashes, testing::ValuesIn(kFlashes),
                         [](const auto& info) { return std::string(info.param.name); });

// No event is sent in this test: the flash has to come from the zone's count going from 0 to 1.
TEST(ShapeFlashes, AChangedCountFlashesFromTheFrameItChangedAt) {
    RecordingPort port;
    ShapeBuilder set;
    KX_SHAPE& zone =
        set.add(1, KX_SHAPE_ZONE, {std::begin(kSquare), std::end(kSquare)}, 0x0000FF, KX_SHAPE_COUNT);
    zone.flashColor = 0x00FF00;
    zone.lineWidth = 3;
    ASSERT_EQ(port.send(set), 0);
    // Gives the zone a drawn count of 0 to change from, and shows that a first count is not itself
    // taken for a change.
    port.draw(100, 1);
    EXPECT_FALSE(flashing(port.drawer)) << "nothing inside, nothing changed";
    // A body standing inside for 700 ticks, input every 100.
    const std::vector<std::pair<uint32_t, bool>> draws = {
        {200, true}, {300, true}, {600, true}, {699, true}, {700, false}, {800, false}};
    // Starts at 2 because the draw above used frame 1.
    uint32_t frame = 2;
    for (const auto& draw : draws) {
        // The input comes before the draw and carries the same frame and PTS, so the draw at 200
        // already sees the body. That one change starts the flash, which ends at 200 + 500 = 700:
        // 699 is still green, 700 is not.
        ASSERT_EQ(port.inputBody(5, 2000, 2000, frame, draw.first), 0);
        port.draw(draw.first, frame++);
        // The count must hold at 1 throughout, so that the false at 700 means the flash ran out
        // and not that the body was lost.
        EXPECT_EQ(port.counts(1).inside, 1u);
        EXPECT_EQ(flashing(port.drawer), draw.second) << "at " << draw.first;
    }
}

// The shapes' lines come before the box's, or after them with OVER_OBJECTS.
TEST(ShapeLayers, UnderTheObjectsOrOverThemPerShape) {
    RecordingPort port;
    ShapeBuilder set;
    // The pen's width: drawn as polylines the recording drawer keeps.
    set.add(1, KX_SHAPE_LINE, {{0, 100}, {8000, 100}}, 0x0000FF).lineWidth = 3;
    // The two wires differ in height so that their recorded lines can be told apart below, and
    // neither comes near the body at y = 2000.
    set.add(2, KX_SHAPE_LINE, {{0, 4000}, {8000, 4000}}, 0x00FF00, KX_SHAPE_OVER_OBJECTS).lineWidth = 3;
    ASSERT_EQ(port.send(set), 0);
    ASSERT_EQ(port.inputBody(5, 2000, 2000, 10, 1000), 0);
    port.draw(1000, 10);
    std::vector<char> order;
    for (const DrawCall& call : port.drawer.calls) {
        // Sorts the lines by the height they were drawn at, so it relies on the wire given at y =
        // 100 landing above 100 in the drawer's coordinates and the one at 4000 landing at 100 or
        // below it on screen.
        if (call.kind == DrawCall::PolyLine) order.push_back(call.points[0].y < 100.0f ? 'U' : 'O');
        if (call.kind == DrawCall::RectangleEx) order.push_back('B');
    }
    // The full string also fixes the number of calls: one line under, one box, one line over.
    EXPECT_EQ(std::string(order.begin(), order.end()), "UBO");
}

TEST(ShapeLayers, ShapesAreDrawnWithObjectsDisabledAndCountNothing) {
    RecordingPort port;
    // Switches the objects off before any input. The body sent below is still accepted with 0 and
    // stands inside the zone, yet it must be neither boxed nor counted.
    port.unit.Enable(kTypeIndexIntl, 0);
    ShapeBuilder set;
    set.add(1, KX_SHAPE_ZONE, {std::begin(kSquare), std::end(kSquare)}, 0xFF, KX_SHAPE_COUNT, "Z");
    ASSERT_EQ(port.send(set), 0);
    ASSERT_EQ(port.inputBody(5, 2000, 2000, 10, 1000), 0);
    port.draw(1000, 10);
    // The label shows the count as 0 and does not vanish, which proves that the shape itself was
    // drawn.
    EXPECT_EQ(texts(port.drawer), std::vector<std::string>{"Z 0"});
    EXPECT_TRUE(port.drawer.of(DrawCall::RectangleEx).empty());
}

// A wire's count survives a new set that keeps its id, but not a set between that lacked it,
// even when no frame was drawn with that one.
TEST(ShapeCountsAcrossSets, StayWithAnIdEverySetSinceKept) {
    struct Step {
        const char* name;
        const char* sets;  // given before the next draw: W with the wire, N without, 0 none
        uint32_t crossedIn;
    };
    // "NW" sends a set without the wire and then one with it. The id is back by the next draw, but
    // its count must restart at 0, so comparing only the sets that were drawn would not be enough.
    const Step steps[] = {
        {"KeptByTheNextSet", "W", 1},
        {"DroppedByASetNeverDrawn", "NW", 0},
        {"DroppedByARemoval", "0W", 0},
    };
    for (const Step& step : steps) {
        RecordingPort port;
        const auto send = [&](char kind) {
            // For '0' nothing is added, so an empty set is sent, which removes the one in force.
            // 'N' keeps zone 1 but leaves out wire 5.
            ShapeBuilder set;
            if (kind != '0') set.add(1, KX_SHAPE_ZONE, {std::begin(kSquare), std::end(kSquare)});
            if (kind == 'W') set.add(5, KX_SHAPE_LINE, {{5000, 0}, {5000, 8000}}, 0xFF, KX_SHAPE_COUNT);
            return port.send(set);
        };
        ASSERT_EQ(send('W'), 0);
        // The wire runs down the screen: its right-hand side is to the left. A body walking
        // right over it goes in.
        ASSERT_EQ(port.inputBody(7, 4800, 4000, 1, 100), 0);
        port.draw(100, 1);
        ASSERT_EQ(port.inputBody(7, 5200, 4000, 2, 140), 0);
        port.draw(140, 2);
        // Must hold before the sets are swapped: without a count of 1 to lose, the cases that
        // expect 0 would pass for nothing.
        ASSERT_EQ(port.counts(5).crossedIn, 1u) << step.name;
        for (const char* kind = step.sets; *kind != '\0'; ++kind) ASSERT_EQ(send(*kind), 0);
        // Repeats the PTS and frame of the last draw with no new input, so no fresh crossing can
        // add to the count and the value read below is what the sets carried over.
        port.draw(140, 2);
        EXPECT_EQ(port.counts(5).crossedIn, step.crossedIn) << step.name;
    }
}

// A draw thread sees each set whole: set k has k + 1 zones, all of colour k, and no frame mixes
// two sets or draws part of one.
TEST(ShapeSetThreads, ASetReplacedWhileAnotherThreadDrawsIsSeenWholeOrNotAtAll) {
    RecordingPort port;
    std::atomic<bool> done{false};
    // Results are gathered in atomics and checked on the main thread after the join. The drawer's
    // records are read by the drawing thread alone; the main thread just sends commands.
    std::atomic<int> mixed{0}, frames{0};
    std::thread drawing([&] {
        while (!done.load()) {
            port.draw(0, 0);
            const std::vector<DrawCall> pens = port.drawer.of(DrawCall::CreatePen);
            const std::vector<DrawCall> outlines = port.drawer.of(DrawCall::PolyLine);
            // A frame without pens is taken as one drawn with no set in force, before the first
            // send or after a removal, and is not judged.
            if (!pens.empty()) {
                // Recovers the set's colour from the first pen, which needs red k to be recorded
                // close enough to k / 256 to round back to k. Colours wrap at 256, a multiple of
                // 8, so the zone count still follows: set 300 has colour 44, and both leave 4 when
                // divided by 8, giving 5 zones.
                const int k = static_cast<int>(std::lround(pens[0].color.r * 256.0f));
                bool whole = outlines.size() == static_cast<size_t>(k % 8 + 1);
                for (const DrawCall& pen : pens)
                    whole = whole && std::lround(pen.color.r * 256.0f) == k;
                if (!whole) ++mixed;
            }
            ++frames;
        }
    });
    for (int k = 0; k < 400; ++k) {
        ShapeBuilder set;
        for (int z = 0; z <= k % 8; ++z) {
            KX_SHAPE& zone = set.add(static_cast<uint32_t>(z), KX_SHAPE_ZONE,
                                     {{0, float(z)}, {100, float(z)}, {100, float(z + 50)}},
                                     static_cast<uint32_t>(k % 256));
            zone.lineWidth = 3;
            // With the zone's own colour as flash colour, a flash changes no pen, so it cannot be
            // mistaken for a zone from another set.
            zone.flashColor = zone.color;  // the events below flash zone 0
        }
        ASSERT_EQ(port.send(set), 0);
        // Removes the set after k = 49, 99 and so on up to 399, so that draws also meet a change
        // to no set and back.
        if (k % 50 == 49) {
            KX_SHAPES none{sizeof none, sizeof(KX_SHAPE), 0, 0, nullptr, nullptr};
            ASSERT_EQ(port.ioctl(KX_IOCTL_SET_SHAPES, &none, sizeof none), 0);
        }
        // The results of the event and the reset are not checked: just after a removal there is no
        // zone 0 for the event to find. Both are sent to touch the shapes' state while the other
        // thread draws.
        KX_SHAPE_EVENT event{sizeof event, 0, 0, 0};
        port.ioctl(KX_IOCTL_SHAPE_EVENT, &event, sizeof event);
        KX_RESET_COUNTS reset{sizeof reset, KX_COUNTS_ALL, 0, 0};
        port.ioctl(KX_IOCTL_RESET_COUNTS, &reset, sizeof reset);
        // Now and then the drawing catches up, so that sets meet draws of every kind.
        while (k % 16 == 0 && frames.load() < k / 16) std::this_thread::yield();
    }
    // Set before the join, since the drawing loop ends on this flag alone and the join would
    // otherwise wait for ever.
    done = true;
    drawing.join();
    EXPECT_EQ(mixed.load(), 0);
    // Keeps the check above from passing without a single frame drawn.
    EXPECT_GT(frames.load(), 0);
}

}  // namespace
