// What KX_IOCTL_SET_SHAPES and the other shape commands return for every shape of record the host
// may send, and that a refused set leaves the one in force as it was.
#include "shape_builder.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// The next port, kPort + 1, has to stay closed, since the command cases expect -1 from it.
constexpr int kPort = 71;
// Kept clear of the ids the cases send, which go up to 257, and of 5, which stands for an unknown
// id, so that finding 900 can mean nothing but the first set.
constexpr uint32_t kInForce = 900;  // the id of the set every case starts from

// Opens the port and puts a one-zone set in force before each test, so that a refused set has
// something to leave untouched. Tests ask through the counts command whether an id is in force,
// without drawing a frame.
class ShapeRecords : public testing::Test {
protected:
    void SetUp() override {
        // KX_Open reports success with 1, while the ioctl calls report it with 0. A failed
        // assertion here makes GoogleTest skip the test's body, but TearDown still runs.
        ASSERT_EQ(KX_Open(kPort), 1);
        ShapeBuilder first;
        first.add(kInForce, KX_SHAPE_ZONE, {{0, 0}, {100, 0}, {100, 100}}, 0xFF, KX_SHAPE_COUNT);
        ASSERT_EQ(first.send(kPort), 0);
    }
    // Closing the port lets the next test open the same number again.
    void TearDown() override { KX_Close(kPort); }
    // Relies on found being set for any id of the set in force, whether or not the shape counts:
    // the cases below also ask about a filled zone and a text without KX_SHAPE_COUNT.
    bool inForce(uint32_t id) { return shapeCounts(kPort, id).found == 1; }
};

// A valid set of every kind, which each case spoils in one way.
ShapeBuilder everyKind() {
    // The order matters, because cases pick shapes and points by index. Shapes 0 to 5 are zone,
    // line, arrow, circle, dots and text, and they use 3 + 2 + 2 + 1 + 2 + 1 = 11 points. So
    // points[1] belongs to the zone, points[4] is the end of the line, and the last one is the
    // text's normalised point.
    ShapeBuilder set;
    set.add(1, KX_SHAPE_ZONE, {{10, 10}, {500, 10}, {500, 400}}, 0xFF, KX_SHAPE_FILL, "zone");
    set.add(2, KX_SHAPE_LINE, {{10, 600}, {800, 600}}, 0xFF00, KX_SHAPE_COUNT | KX_SHAPE_DIRECTION);
    set.add(3, KX_SHAPE_ARROW, {{10, 900}, {300, 900}});
    set.add(4, KX_SHAPE_CIRCLE, {{2000, 2000}}).radius = 300;
    set.add(5, KX_SHAPE_DOTS, {{3000, 3000}, {3100, 3000}});
    set.add(6, KX_SHAPE_TEXT, {{0.5f, 0.5f}}, 0xFFFFFF, KX_SHAPE_NORMALISED | KX_SHAPE_CLOCK,
            "%H:%M:%S");
    return set;
}

// The spoiler gets the builder, the record already made from it and the length. The record points
// into the builder's arrays, so shapes and points are to be changed in place; adding some could
// move the arrays and leave the record behind.
struct SetCase {
    const char* name;
    std::function<void(ShapeBuilder&, KX_SHAPES&, int& length)> spoil;
    int status;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

// A malformed record (a length or size too small, a null array) gives -2, and bad contents give
// KX_ERROR_BOUNDS. The text's one point is the last of the 11, so moving firstPoint on by 1 runs
// past the end. A firstPoint of 0xFFFFFFFF plus the 2 dots is 1 in 32 bits, which a plain sum
// would let through. The 1e38 is itself a finite float; it is scaling the normalised point that
// takes it out of range.
const SetCase kSetCases[] = {
    {"Valid", [](ShapeBuilder&, KX_SHAPES&, int&) {}, 0},
    {"LengthBelowFour", [](ShapeBuilder&, KX_SHAPES&, int& length) { length = 3; }, -2},
    {"SizeBelowFirstVersion", [](ShapeBuilder&, KX_SHAPES& r, int&) { r.size = 28; }, -2},
    {"LengthBelowSize", [](ShapeBuilder&, KX_SHAPES&, int& length) { length = 31; }, -2},
    {"LongerRecordOfANewerHeader",
     [](ShapeBuilder&, KX_SHAPES& r, int& length) {
         // Size and length go up together, because a size above the length is refused with -2.
         r.size = 48;
         length = 48;
     },
     0},
    {"ShapeSizeBelowFirstVersion", [](ShapeBuilder&, KX_SHAPES& r, int&) { r.shapeSize = 52; }, -2},
    {"NullShapes", [](ShapeBuilder&, KX_SHAPES& r, int&) { r.shapes = nullptr; }, -2},
    {"NullPoints", [](ShapeBuilder&, KX_SHAPES& r, int&) { r.points = nullptr; }, -2},
    {"UnknownKind", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[2].kind = 7; }, KX_ERROR_BOUNDS},
    {"KindZero", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[2].kind = 0; }, KX_ERROR_BOUNDS},
    {"ZoneOfTwoPoints", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[0].pointCount = 2; },
     KX_ERROR_BOUNDS},
    {"LineOfOnePoint", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[1].pointCount = 1; },
     KX_ERROR_BOUNDS},
    {"ArrowOfOnePoint", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[2].pointCount = 1; },
     KX_ERROR_BOUNDS},
    {"TextOfNoPoint", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[5].pointCount = 0; },
     KX_ERROR_BOUNDS},
    {"PointsBeyondTheArray", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[5].firstPoint += 1; },
     KX_ERROR_BOUNDS},
    {"FirstPointThatWrapsACount",
     [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[4].firstPoint = 0xFFFFFFFFu; },
     KX_ERROR_BOUNDS},
    {"NotANumber",
     [](ShapeBuilder& b, KX_SHAPES&, int&) { b.points[1].y = std::numeric_limits<float>::quiet_NaN(); },
     KX_ERROR_BOUNDS},
    {"Infinite",
     [](ShapeBuilder& b, KX_SHAPES&, int&) { b.points[4].x = std::numeric_limits<float>::infinity(); },
     KX_ERROR_BOUNDS},
    {"NormalisedBeyondFloat",
     [](ShapeBuilder& b, KX_SHAPES&, int&) { b.points[b.points.size() - 1].x = 1e38f; },
     KX_ERROR_BOUNDS},
    {"NegativeRadius", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[3].radius = -1; },
     KX_ERROR_BOUNDS},
    {"UnknownAnchor", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[5].anchor = 5; },
     KX_ERROR_BOUNDS},
    {"TextTooLarge", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[5].textSize = 1025; },
     KX_ERROR_BOUNDS},
    {"LargestText", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[5].textSize = 1024; }, 0},
    {"SameIdTwice", [](ShapeBuilder& b, KX_SHAPES&, int&) { b.shapes[3].id = 1; }, KX_ERROR_BOUNDS},
    {"UnknownFlagsAndReserved",
     [](ShapeBuilder& b, KX_SHAPES&, int&) {
         // A flag bit the driver does not know and a reserved field that is not zero must both be
         // accepted, as the expected status is 0.
         b.shapes[0].flags |= 0x8000;
         b.shapes[0].reserved = 9;
     },
     0},
};

// Takes WithParamInterface and not TestWithParam, because ShapeRecords already derives from
// testing::Test and a second Test base would be ambiguous.
class ShapeSetStatus : public ShapeRecords, public testing::WithParamInterface<SetCase> {};

TEST_P(ShapeSetStatus, IsTheDocumentedOneAndARefusedSetLeavesTheOneInForce) {
    ShapeBuilder set = everyKind();
    // Made before the spoiler runs, so that a case can also damage the record's own fields.
    KX_SHAPES record = set.record();
    int length = sizeof record;
    GetParam().spoil(set, record, length);
    unsigned char longer[48] = {};  // a newer header's record, when the case makes one
    // Copied after the spoiling, so the changed fields go along. The buffer holds the 48 bytes of
    // the longest length a case claims, and what lies beyond the known record is zero.
    std::memcpy(longer, &record, sizeof record);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_SHAPES, longer, length), GetParam().status);
    // Exactly one of the two sets may be found afterwards. Asking for both the first and the last
    // id of the new one would show a set stored in part.
    const bool applied = GetParam().status == 0;
    EXPECT_EQ(inForce(kInForce), !applied);
    EXPECT_EQ(inForce(1), applied);
    EXPECT_EQ(inForce(6), applied);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeSetStatus, testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bounds, each at its limit and one past it.
struct BoundCase {
    const char* name;
    size_t shapes;
    size_t pointsEach;
    size_t extraPoints;  // in the array, used by no shape
    int status;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

// The limits are 256 shapes, 1024 points in a shape and 4096 points in the array. Four shapes of
// 1024 make exactly 4096; five of 820 make 4100, though each is within its own limit; and 3 used
// points with 4094 spare ones make 4097, so unused points count too.
const BoundCase kBounds[] = {
    {"ShapesAtTheBound", 256, 3, 0, 0},
    {"OneShapeTooMany", 257, 3, 0, KX_ERROR_BOUNDS},
    {"PointsAtTheBound", 4, 1024, 0, 0},
    {"OneShapeOfTooManyPoints", 1, 1025, 0, KX_ERROR_BOUNDS},
    {"ShapesOverTooManyPoints", 5, 820, 0, KX_ERROR_BOUNDS},
    {"AnArrayOfTooManyPoints", 1, 3, 4094, KX_ERROR_BOUNDS},
};

class ShapeSetBounds : public ShapeRecords, public testing::WithParamInterface<BoundCase> {};

TEST_P(ShapeSetBounds, GiveMinusFourAndNothingHalfStored) {
    const BoundCase& bound = GetParam();
    ShapeBuilder set;
    for (size_t i = 0; i < bound.shapes; ++i) {
        // A zigzag in which no two points are equal: even steps lie at x = p and odd ones at x =
        // 100 + p, so step 3 is (103, 3).
        std::vector<KX_POINT_F> ring;
        for (size_t p = 0; p < bound.pointsEach; ++p)
            ring.push_back({static_cast<float>(p % 2 ? 100 + p : p), static_cast<float>(p)});
        // Ids start at 1 and do not repeat, since a repeated id would be refused for a reason
        // other than the bound being tested.
        set.add(static_cast<uint32_t>(i + 1), KX_SHAPE_LINE, ring);
    }
    // Appended after the shapes, so no shape's range reaches these points. With extraPoints at 0
    // nothing changes.
    set.points.resize(set.points.size() + bound.extraPoints, KX_POINT_F{1, 1});
    EXPECT_EQ(set.send(kPort), bound.status);
    EXPECT_EQ(inForce(kInForce), bound.status != 0);
    EXPECT_EQ(inForce(1), bound.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Bounds, ShapeSetBounds, testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

// Null arrays are fine here because the count is 0; with shapes announced, the same nulls give -2.
// The sizes must be valid all the same.
TEST_F(ShapeRecords, ACountOfZeroRemovesTheSet) {
    KX_SHAPES none{sizeof none, sizeof(KX_SHAPE), 0, 0, nullptr, nullptr};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_SHAPES, &none, sizeof none), 0);
    EXPECT_FALSE(inForce(kInForce));
}

TEST_F(ShapeRecords, AShapeRecordOfANewerHeaderIsReadAtItsOwnStride) {
    // The known record comes first, so its fields keep their offsets, and the added words follow
    // it as a later version would add them.
    struct NewerShape {
        KX_SHAPE shape;
        uint32_t more[4];
    };
    const KX_POINT_F points[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    NewerShape shapes[2] = {};
    shapes[0].shape = KX_SHAPE{};
    shapes[0].shape.id = 41;
    shapes[0].shape.kind = KX_SHAPE_ZONE;
    shapes[0].shape.pointCount = 4;
    // Marks the unknown tail. A reader stepping by sizeof(KX_SHAPE) would look for the second
    // shape in these words and not find id 42.
    shapes[0].more[0] = 0xFFFFFFFF;
    // Both shapes use the same four points, which is allowed. The id has to change, as a set with
    // one id twice is refused.
    shapes[1].shape = shapes[0].shape;
    shapes[1].shape.id = 42;
    // The second field gives the distance from one shape to the next, here the longer size.
    KX_SHAPES record{sizeof record, sizeof(NewerShape), 2, 4, &shapes[0].shape, points};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_SHAPES, &record, sizeof record), 0);
    EXPECT_TRUE(inForce(41));
    EXPECT_TRUE(inForce(42));
}

// The other commands, each with its record too short, of a first version, and its ids.
struct CommandCase {
    const char* name;
    int command;
    std::vector<uint32_t> record;  // words, the first the size
    int length;                    // 0: the record's
    int status;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

// Each record is written as 32-bit words, so {16, ...} has four of them. An unknown id is an error
// for an event or a reset, but asking for its counts returns 0 and says so in the found field.
// With KX_COUNTS_ALL the id is ignored. The last two words of a frame time are its one 64-bit
// value.
const CommandCase kCommands[] = {
    {"EventOfTheSet", KX_IOCTL_SHAPE_EVENT, {16, kInForce, 100, 0}, 0, 0},
    {"EventOfAnotherId", KX_IOCTL_SHAPE_EVENT, {16, 5, 100, 0}, 0, KX_ERROR_BOUNDS},
    {"EventTooShort", KX_IOCTL_SHAPE_EVENT, {12, kInForce, 100}, 0, -2},
    {"EventLengthBelowSize", KX_IOCTL_SHAPE_EVENT, {16, kInForce, 100, 0}, 12, -2},
    {"ResetOne", KX_IOCTL_RESET_COUNTS, {16, 0, kInForce, 0}, 0, 0},
    {"ResetAnotherId", KX_IOCTL_RESET_COUNTS, {16, 0, 5, 0}, 0, KX_ERROR_BOUNDS},
    {"ResetAllWhateverTheId", KX_IOCTL_RESET_COUNTS, {16, KX_COUNTS_ALL, 5, 0}, 0, 0},
    {"ResetTooShort", KX_IOCTL_RESET_COUNTS, {8, 0}, 0, -2},
    {"CountsOfTheSet", KX_IOCTL_GET_SHAPE_COUNTS, {24, kInForce, 0, 0, 0, 0}, 0, 0},
    {"CountsOfAnotherId", KX_IOCTL_GET_SHAPE_COUNTS, {24, 5, 0, 0, 0, 0}, 0, 0},
    {"CountsTooShort", KX_IOCTL_GET_SHAPE_COUNTS, {20, kInForce, 0, 0, 0}, 0, -2},
    {"FrameTime", KX_IOCTL_SET_FRAME_TIME, {16, 0, 0x12345678, 0}, 0, 0},
    {"FrameTimeTooShort", KX_IOCTL_SET_FRAME_TIME, {12, 0, 0}, 0, -2},
};

class ShapeCommandStatus : public ShapeRecords, public testing::WithParamInterface<CommandCase> {};

TEST_P(ShapeCommandStatus, IsTheDocumentedOne) {
    const CommandCase& c = GetParam();
    // A copy, because the table is const and the counts command writes its answer into the record.
    std::vector<uint32_t> record = c.record;
    // A case gives a length of its own just to contradict the size; otherwise it is four bytes a
    // word, so four words make 16.
    const int length = c.length != 0 ? c.length : static_cast<int>(record.size() * 4);
    EXPECT_EQ(KX_Ioctl(kPort, c.command, record.data(), length), c.status);
    // A null record is refused with -2 whatever the command and length.
    EXPECT_EQ(KX_Ioctl(kPort, c.command, nullptr, length), -2);
    // The port is checked before the record: even the cases whose record is too short get -1 here
    // and not -2.
    EXPECT_EQ(KX_Ioctl(kPort + 1, c.command, record.data(), length), -1);  // not open
}

INSTANTIATE_TEST_SUITE_P(Commands, ShapeCommandStatus, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Being in force is what counts, not having counted anything: no body was ever sent, and zone 900
// is still found. For id 5 the read itself works and found stays 0.
TEST_F(ShapeRecords, CountsReadFoundOnlyForAnIdOfTheSetInForce) {
    EXPECT_EQ(shapeCounts(kPort, kInForce).found, 1u);
    EXPECT_EQ(shapeCounts(kPort, kInForce).size, sizeof(KX_SHAPE_COUNTS));
    EXPECT_EQ(shapeCounts(kPort, 5).found, 0u);
}

}  // namespace
