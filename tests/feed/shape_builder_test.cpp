/*
 * Builds shape sets with kxf_shape_add and checks the KX_SHAPES record that kxf_shapes_record
 * gives for them, along with the status of each refusal. Most shapes start from zoneShape, a valid
 * zone once it has points, and a test then changes just the fields it is about. To show that a
 * refusal changes nothing, the set is turned into plain values with viewOf before and after the
 * call. The limits on points, shapes and label length are met from both sides.
 */
#include "shape_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The other fields stay zero: no flags, no label, no radius and anchor 0. The id is a parameter
// because a set refuses a second shape with an id it already holds.
kxf_shape zoneShape(uint32_t id) {
    kxf_shape s{};
    s.id = id;
    s.kind = KX_SHAPE_ZONE;
    s.space = KXF_SPACE_NORMALISED;
    s.color = 0x112233;
    return s;
}

// Four different corners inside the picture, so that a swapped or shifted point would show in the
// record.
const kxf_point kSquare[] = {{0.1, 0.6}, {0.4, 0.6}, {0.4, 0.9}, {0.1, 0.9}};

// Two shapes are needed here, since the second shows how both share one point array: the zone
// takes points 0 to 3 and the clock starts at 4.
TEST(FeedShapes, TheRecordCarriesTheValuesInTheLibrarysForm) {
    auto set = newShapes();
    kxf_shape zone = zoneShape(7);
    zone.flags = KX_SHAPE_FILL | KX_SHAPE_COUNT;
    zone.fillColor = 0x00FF80;
    zone.flashColor = 0xFF0000;
    zone.lineWidth = 3;
    zone.fillAlpha = 64;
    zone.countClasses = KX_REPORT_BODY;
    std::string label = "pavement";
    zone.label = label.c_str();
    ASSERT_EQ(kxf_shape_add(set.get(), &zone, kSquare, 4), KXF_OK);
    label = "changed"; // the set holds its own copy

    // A text at a corner anchor may come without a point, but the record still gives it one, which
    // is why pointCount below is 4 + 1 = 5.
    kxf_shape clock{};
    clock.id = 9;
    clock.kind = KX_SHAPE_TEXT;
    clock.space = KXF_SPACE_ANALYSIS;
    clock.flags = KX_SHAPE_CLOCK | KX_SHAPE_NORMALISED; // the space decides, not this bit
    clock.anchor = KX_ANCHOR_TOP_RIGHT;
    clock.label = "%H:%M:%S";
    ASSERT_EQ(kxf_shape_add(set.get(), &clock, nullptr, 0), KXF_OK)
        << "a corner text needs no point";

    const KX_SHAPES* record = kxf_shapes_record(set.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, sizeof(KX_SHAPES));
    EXPECT_EQ(record->shapeSize, sizeof(KX_SHAPE));
    // ASSERT, because both entries are read below.
    ASSERT_EQ(record->shapeCount, 2u);
    EXPECT_EQ(record->pointCount, 5u);
    const KX_SHAPE& z = record->shapes[0];
    // The zone never set KX_SHAPE_NORMALISED; the bit follows from its space. The clock is the
    // reverse case: it asked for the bit in analysis units, and the bit is gone from its record.
    EXPECT_EQ(z.flags, KX_SHAPE_FILL | KX_SHAPE_COUNT | KX_SHAPE_NORMALISED);
    EXPECT_EQ(z.color, 0x332211u) << "red in byte 0, as dwColor";
    EXPECT_EQ(z.fillColor, 0x80FF00u);
    EXPECT_EQ(z.flashColor, 0x0000FFu);
    EXPECT_EQ(z.firstPoint, 0u);
    EXPECT_EQ(z.pointCount, 4u);
    EXPECT_STREQ(z.label, "pavement");
    EXPECT_FLOAT_EQ(record->points[2].x, 0.4f);
    EXPECT_FLOAT_EQ(record->points[2].y, 0.9f);
    const KX_SHAPE& c = record->shapes[1];
    EXPECT_EQ(c.flags, KX_SHAPE_CLOCK);
    EXPECT_EQ(c.firstPoint, 4u);
    EXPECT_EQ(c.pointCount, 1u);
    EXPECT_EQ(c.anchor, KX_ANCHOR_TOP_RIGHT);

    kxf_shapes_clear(set.get());
    // A cleared set still gives a record, with a count of 0 and a null array, so a reader must go
    // by shapeCount before touching shapes.
    EXPECT_EQ(kxf_shapes_record(set.get())->shapeCount, 0u);
    EXPECT_EQ(kxf_shapes_record(set.get())->shapes, nullptr);
}

// Each refusal leaves the set as it was; what the builder takes, the library's bounds take.
TEST(FeedShapes, RefusalsByTheBuildersRules) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each change is applied to a valid zone with id 2, so a row states only what it makes
    // different. Points are the row's own, because the number needed depends on the kind: three
    // for a zone, two for a line.
    struct Case {
        const char* what;
        std::function<void(kxf_shape&)> change;
        std::vector<kxf_point> points;
        int expected;
    };
    // Points may lie up to one picture outside on each side, limits included: -1 to 2 when
    // normalised. In analysis units of 8192 a picture the upper limit is 16384, so 16385 is
    // refused. Pixels are refused as a space, whatever the points are.
    const std::vector<Case> cases = {
        {"a zone of three points", [](kxf_shape&) {}, {{0, 0}, {1, 0}, {1, 1}}, KXF_OK},
        {"a zone of two", [](kxf_shape&) {}, {{0, 0}, {1, 0}}, KXF_ERR_ARGUMENT},
        {"a line of one", [](kxf_shape& s) { s.kind = KX_SHAPE_LINE; }, {{0, 0}}, KXF_ERR_ARGUMENT},
        {"an arrow of two",
         [](kxf_shape& s) { s.kind = KX_SHAPE_ARROW; },
         {{0, 0}, {1, 1}},
         KXF_OK},
        {"a circle without a point",
         [](kxf_shape& s) { s.kind = KX_SHAPE_CIRCLE; },
         {},
         KXF_ERR_ARGUMENT},
        {"a text at its point without one",
         [](kxf_shape& s) {
             // The anchor stays 0, which places the text at its point. The label is set so that
             // the missing point is the only thing left to refuse, unlike the corner clock above,
             // which needs none.
             s.kind = KX_SHAPE_TEXT;
             s.label = "x";
         },
         {},
         KXF_ERR_ARGUMENT},
        {"kind 0", [](kxf_shape& s) { s.kind = 0; }, {{0, 0}, {1, 0}, {1, 1}}, KXF_ERR_ARGUMENT},
        {"kind 7", [](kxf_shape& s) { s.kind = 7; }, {{0, 0}, {1, 0}, {1, 1}}, KXF_ERR_ARGUMENT},
        {"pixels",
         [](kxf_shape& s) { s.space = KXF_SPACE_PIXELS; },
         {{0, 0}, {1, 0}, {1, 1}},
         KXF_ERR_ARGUMENT},
        {"anchor 5",
         [](kxf_shape& s) { s.anchor = 5; },
         {{0, 0}, {1, 0}, {1, 1}},
         KXF_ERR_ARGUMENT},
        {"the id of the shape held",
         [](kxf_shape& s) { s.id = 1; },
         {{0, 0}, {1, 0}, {1, 1}},
         KXF_ERR_ARGUMENT},
        {"a point at the widened edge", [](kxf_shape&) {}, {{-1, 2}, {2, -1}, {1, 1}}, KXF_OK},
        {"a point past it", [](kxf_shape&) {}, {{-1.01, 0}, {1, 0}, {1, 1}}, KXF_ERR_RANGE},
        {"an infinite point", [](kxf_shape&) {}, {{0, inf}, {1, 0}, {1, 1}}, KXF_ERR_RANGE},
        {"a NaN point", [](kxf_shape&) {}, {{std::nan(""), 0}, {1, 0}, {1, 1}}, KXF_ERR_RANGE},
        {"analysis units past the widened picture",
         [](kxf_shape& s) { s.space = KXF_SPACE_ANALYSIS; },
         {{16385, 0}, {1, 0}, {1, 1}},
         KXF_ERR_RANGE},
        {"a negative radius",
         [](kxf_shape& s) {
             s.kind = KX_SHAPE_CIRCLE;
             s.radius = -0.1;
         },
         {{0.5, 0.5}},
         KXF_ERR_RANGE},
        {"a radius of two pictures",
         [](kxf_shape& s) {
             // The largest radius accepted here is also the reach of the points' range at its
             // upper end: 2 in normalised units.
             s.kind = KX_SHAPE_CIRCLE;
             s.radius = 2;
         },
         {{0.5, 0.5}},
         KXF_OK},
        {"a label not UTF-8",
         [](kxf_shape& s) { s.label = "caf\xe9"; },
         {{0, 0}, {1, 0}, {1, 1}},
         KXF_ERR_TEXT},
    };
    for (const Case& c : cases) {
        auto set = newShapes();
        // Gives the set something to lose: the comparison below would prove little on an empty
        // set. Its id 1 is also what the row with a duplicate id collides with.
        kxf_shape held = zoneShape(1);
        ASSERT_EQ(kxf_shape_add(set.get(), &held, kSquare, 4), KXF_OK);
        // Taken as values, since a record read again after the call could not be compared with
        // itself.
        const std::vector<ShapeView> before = viewOf(kxf_shapes_record(set.get()));
        kxf_shape shape = zoneShape(2);
        c.change(shape);
        EXPECT_EQ(kxf_shape_add(set.get(), &shape, c.points.data(), c.points.size()), c.expected)
            << c.what;
        if (c.expected != KXF_OK) {
            EXPECT_EQ(viewOf(kxf_shapes_record(set.get())), before) << c.what;
        }
    }
    EXPECT_EQ(kxf_shape_add(nullptr, nullptr, nullptr, 0), KXF_ERR_ARGUMENT);
    auto set = newShapes();
    kxf_shape shape = zoneShape(3);
    // A null array is refused when the count says there are points; with a count of 0 it is
    // allowed, as the clock shows.
    EXPECT_EQ(kxf_shape_add(set.get(), &shape, nullptr, 3), KXF_ERR_ARGUMENT);
}

// A shape may hold 1024 points and a set 4096. Four full shapes reach exactly 4 * 1024 = 4096, so
// a fifth fails with even a single point.
TEST(FeedShapes, BoundsOfASetAreTheLibrarys) {
    std::vector<kxf_point> many(KXF_MAX_POINTS_A_SHAPE + 1, kxf_point{0.5, 0.5});
    auto set = newShapes();
    kxf_shape dots{};
    dots.kind = KX_SHAPE_DOTS;
    dots.space = KXF_SPACE_NORMALISED;
    dots.id = 1;
    EXPECT_EQ(kxf_shape_add(set.get(), &dots, many.data(), many.size()), KXF_ERR_FULL);
    // Starts at id 1 again, the id of the shape just refused: a refusal does not reserve the id.
    for (uint32_t id = 1; id <= 4; ++id) {
        dots.id = id;
        EXPECT_EQ(kxf_shape_add(set.get(), &dots, many.data(), KXF_MAX_POINTS_A_SHAPE), KXF_OK);
    }
    dots.id = 5;
    EXPECT_EQ(kxf_shape_add(set.get(), &dots, many.data(), 1), KXF_ERR_FULL) << "4097 points";

    // Releases the points as well as the ids, without which the next loop would fail at its first
    // shape.
    kxf_shapes_clear(set.get());
    // Begins at 0, which is an id like the others. KXF_MAX_SHAPES shapes fit, and the next one is
    // refused although its id is new.
    for (uint32_t id = 0; id < KXF_MAX_SHAPES; ++id) {
        dots.id = id;
        ASSERT_EQ(kxf_shape_add(set.get(), &dots, many.data(), 1), KXF_OK);
    }
    dots.id = KXF_MAX_SHAPES;
    EXPECT_EQ(kxf_shape_add(set.get(), &dots, many.data(), 1), KXF_ERR_FULL);
    EXPECT_EQ(kxf_shapes_record(set.get())->shapeCount, uint32_t(KXF_MAX_SHAPES));
}

TEST(FeedShapes, ALongLabelIsCutAtACharacter) {
    std::string label;
    while (label.size() < 300) label += "é"; // two bytes each: 255 splits one
    auto set = newShapes();
    kxf_shape zone = zoneShape(1);
    zone.label = label.c_str();
    ASSERT_EQ(kxf_shape_add(set.get(), &zone, kSquare, 4), KXF_OK);
    // The label has 150 characters in 300 bytes. Of at most 255 bytes, 127 whole characters fill
    // 254, and the odd last byte is dropped. The add succeeds, so the caller is not told of the
    // cut.
    EXPECT_EQ(std::string(kxf_shapes_record(set.get())->shapes[0].label), label.substr(0, 254));
}

}  // namespace
