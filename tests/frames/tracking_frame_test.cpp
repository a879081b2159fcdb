// Boxes that move with the video, as OpenGL receives them: a port with KX_TRACK_INTERPOLATE is fed
// an object's reports through the exported functions, and its draw must send exactly the lines,
// glyph quads and colours that a port holding one report draws: the nearer report's labels with
// the interpolated box, or the report chosen without the option.
#include "kestrix.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both ports are set up alike and drawn into the same window, so a difference between their tables
// comes from the reports and the tracking option.
constexpr int kTrackedPort = 310;
constexpr int kReferencePort = 311;
constexpr int kWidth = 1024, kHeight = 768;
constexpr uint32_t kFrame = 500;
// The same in every report, so only the horizontal centre and the half height change between two
// reports.
constexpr int kCenterY = 3000, kHalfWidth = 400;

// One report of the object: its stamp, where it is, and which of the labels below it carries.
struct Report {
    uint32_t pts;
    int cx, hh;
    // 0 or 1: an index into kNames that also selects the colour, the IDs and the other label
    // values.
    int labels;
};

const char* const kNames[] = {"Anna Berg", "Omar Aziz Lang"};

// Holds a record for each class, all describing the same report; input() passes on the one that
// its class ID selects.
struct Payloads {
    RV_KX_OBJECT_FACE face{};
    RV_KX_OBJECT_TRAFFIC traffic{};
    RV_KX_OBJECT_GOODS goods{};
};

template <typename Record>
void place(Record& r, int cx, int hh, int labels) {
    // Each report has its own colour, so a box drawn in the wrong report's colour shows up in the
    // table.
    r.dwColor = labels == 0 ? 0x0000FF00u : 0x00FF8000u;
    r.nCenterX = static_cast<int16_t>(cx);
    r.nCenterY = static_cast<int16_t>(kCenterY);
    r.nHalfWidth = static_cast<int16_t>(kHalfWidth);
    r.nHalfHeight = static_cast<int16_t>(hh);
}

// Nearly every value depends on labels, so that labels taken from the wrong report, or blended
// from two, change the drawn text. A face has ID 100, confidence 90 and 36.5 degrees for labels 0,
// and 101, 91 and 37.5 for labels 1.
Payloads payloadsOf(int cx, int hh, int labels) {
    Payloads p;
    place(p.face, cx, hh, labels);
    p.face.nID = 100 + labels;
    p.face.byConfidence = static_cast<uint8_t>(90 + labels);
    p.face.byQuality = 70;
    p.face.fYaw = 0.25f * labels;
    p.face.byShowMask = 0xFF;
    p.face.byShowMaskEx = 0x03;  // name band and temperature
    p.face.fTemperature = 36.5f + labels;
    std::strcpy(p.face.szName, kNames[labels]);
    place(p.traffic, cx, hh, labels);
    p.traffic.nID = 200 + labels;
    p.traffic.byType = static_cast<uint8_t>(1 + labels);
    p.traffic.byShowMask = 0x07;
    place(p.goods, cx, hh, labels);
    p.goods.nID = 300 + labels;
    std::strcpy(p.goods.szName, kNames[labels]);
    p.goods.byShowMask = 0x07;
    return p;
}

// inputFrame files goods in a batch of their own per input frame number.
void input(int port, uint8_t classID, const Report& r, uint32_t pts, uint32_t inputFrame = kFrame) {
    // The payloads live in this function's frame, so pObject is valid only during the call below.
    Payloads p = payloadsOf(r.cx, r.hh, r.labels);
    RV_KX_INTL_OBJECT e{};
    e.byClassID = classID;
    e.nObjectID = 1;
    // The same for all reports, whatever inputFrame is, so the stamp is what tells two reports of
    // the object apart.
    e.nFrameNo = kFrame;
    e.nPTS = pts;
    e.pObject = classID == INTL_CLASS_FACE      ? static_cast<void*>(&p.face)
                : classID == INTL_CLASS_TRAFFIC ? static_cast<void*>(&p.traffic)
                                                : static_cast<void*>(&p.goods);
    ASSERT_EQ(
        KX_InputCommonData(port, KX_DATATYPE_INTL, &e, sizeof e, static_cast<int>(inputFrame)), 0);
}

// A grid whose one moving cell sits where the report puts it.
void inputGrid(int port, const Report& r) {
    std::vector<uint8_t> cells(8 * 8, 0);
    // The picture is 8192 units wide, so each of the 8 columns covers 1024. Centres 1000 and 2000
    // fall into columns 0 and 1, which makes the two grids differ. cx must stay within 0 to 8191
    // to remain in the first row.
    cells[static_cast<size_t>(r.cx / 1024)] = 1;
    RV_KX_MOTION_FULL grid{kFrame, r.pts, 8, 8, cells.data()};
    ASSERT_EQ(KX_InputCommonData(port, KX_DATATYPE_MOTION, &grid, sizeof grid, kFrame), 0);
}

// A maxGapPts of 0 selects the library's default, which the cases below place at 10 or more and
// under 300. A failed ASSERT in this or another helper ends only the helper, not the test that
// called it.
void setTracking(int port, uint32_t flags, uint32_t maxGapPts) {
    KX_TRACKING t{sizeof t, flags, maxGapPts};
    ASSERT_EQ(KX_Ioctl(port, KX_IOCTL_SET_TRACKING, &t, sizeof t), 0);
}

// Objects and motion, objects as whole boxes.
PortLook trackedLook() {
    PortLook look = objectsAndMotion();
    look.objectLines = 0;
    return look;
}

std::string vertexText(const FeedbackVertex& v) {
    char text[96];
    std::snprintf(text, sizeof text, " %.3f,%.3f rgb %.4f %.4f %.4f", v.x, v.y, v.r, v.g, v.b);
    return text;
}

struct Drawn {
    std::string table;  // every line and glyph quad, in order
    // Start values are inverted so that the first line vertex replaces them all. Each initialiser
    // reads members declared before it, so the order of these declarations matters.
    float minX = std::numeric_limits<float>::max(), maxX = -minX;  // of the lines
    float minY = minX, maxY = -minX;
};

// Draws one port in feedback mode, where OpenGL returns the vertices instead of rasterising them,
// and turns the result into text. Lines are listed before polygons, so the order is compared
// within each kind. The bounds take in lines only, because the quads of the labels would widen
// them beyond the box.
Drawn drawnBy(GlWindow& gl, int port, uint32_t pts) {
    gl.makeCurrent();
    gl.setHostProjection();
    gl.clear();
    FeedbackCapture capture;
    capture.begin();
    EXPECT_EQ(KX_Draw_PTS(port, gl.display(), gl.handle(), pts, kFrame), 0);
    // Has to come before the results are read: OpenGL hands over the feedback data when the mode
    // is left.
    capture.end();
    EXPECT_FALSE(capture.overflowed);
    Drawn drawn;
    std::ostringstream out;
    for (const FeedbackLine& l : capture.lines) {
        out << "line" << vertexText(l.a) << vertexText(l.b) << "\n";
        for (const FeedbackVertex& v : {l.a, l.b}) {
            drawn.minX = std::min(drawn.minX, v.x);
            drawn.maxX = std::max(drawn.maxX, v.x);
            drawn.minY = std::min(drawn.minY, v.y);
            drawn.maxY = std::max(drawn.maxY, v.y);
        }
    }
    for (const FeedbackPolygon& p : capture.polygons) {
        out << "poly";
        for (const FeedbackVertex& v : p.vertices) out << vertexText(v);
        out << "\n";
    }
    drawn.table = out.str();
    return drawn;
}

// Compares the text exactly, since both tables come from the same drawing code, and also reports a
// table that ends early.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual), e(expected);
    std::string la, le;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreE = static_cast<bool>(std::getline(e, le));
        if (!moreA && !moreE) return "";
        if (moreA != moreE || la != le)
            return "line " + std::to_string(line) + ":\n  actual:   " + (moreA ? la : "<end>") +
                   "\n  expected: " + (moreE ? le : "<end>");
    }
}

// What the tracked port must draw: one report as stored, or none given for "what the same
// reports draw without the option".
struct Expected {
    int labels;
    int cx, hh;
};

enum class Kind { Face, Traffic, GoodsBatches, MotionGrids };

struct TrackingFrameCase {
    const char* name;
    Kind kind;
    std::vector<Report> reports;  // fed in this order, one input each
    uint32_t drawnPts;
    uint32_t flags, maxGapPts;
    // Empty where the option must change nothing; the reference port is then fed the same reports.
    std::optional<Expected> expected;
};

void PrintTo(const TrackingFrameCase& c, std::ostream* os) { *os << c.name; }

void feed(int port, const TrackingFrameCase& c) {
    uint32_t inputFrame = kFrame;
    for (const Report& r : c.reports) {
        switch (c.kind) {
            case Kind::Face: input(port, INTL_CLASS_FACE, r, r.pts); break;
            case Kind::Traffic: input(port, INTL_CLASS_TRAFFIC, r, r.pts); break;
            // Gives every goods report an input frame of its own, 500 and then 501, so that the
            // second is filed beside the first.
            case Kind::GoodsBatches: input(port, INTL_CLASS_GOODS, r, r.pts, inputFrame++); break;
            case Kind::MotionGrids: inputGrid(port, r); break;
        }
    }
}

class TrackingFrame : public GlPortTestWithParam<TrackingFrameCase> {
protected:
    TrackingFrame()
        : GlPortTestWithParam<TrackingFrameCase>(kTrackedPort, kWidth, kHeight, trackedLook()) {}
    void SetUp() override {
        GlPortTestWithParam<TrackingFrameCase>::SetUp();
        ASSERT_TRUE(referencePort.ok());
    }

    // Reference port: the expected report alone, stamped with the drawn PTS.
    void feedReference(const TrackingFrameCase& c) {
        // The reference port never gets setTracking, so the same reports are drawn there as they
        // are without the option.
        if (!c.expected) return feed(kReferencePort, c);
        const Expected& e = *c.expected;
        // A case with an expected report must be of kind Face or Traffic, as any other kind would
        // be fed here as traffic.
        const uint8_t classID = c.kind == Kind::Face ? INTL_CLASS_FACE : INTL_CLASS_TRAFFIC;
        input(kReferencePort, classID, {c.drawnPts, e.cx, e.hh, e.labels}, c.drawnPts);
    }

    OpenPort referencePort{kReferencePort, trackedLook()};
};

TEST_P(TrackingFrame, DrawsWhatOneReportDraws) {
    const TrackingFrameCase& c = GetParam();
    setTracking(kTrackedPort, c.flags, c.maxGapPts);
    feed(kTrackedPort, c);
    feedReference(c);
    const Drawn tracked = drawnBy(gl, kTrackedPort, c.drawnPts);
    const Drawn reference = drawnBy(gl, kReferencePort, c.drawnPts);
    // Two empty tables would agree, so the reference has to have drawn something.
    ASSERT_FALSE(reference.table.empty());
    const std::string difference = firstDifference(tracked.table, reference.table);
    EXPECT_TRUE(difference.empty()) << "first difference at " << difference;

    // Checks the box against the numbers of the case as well, independent of the reference port.
    // One pixel is 8 units across (8192 / 1024) and about 10.7 units down (8192 / 768), which sets
    // the tolerances. The extent in y, unlike a position, does not depend on which way the axis
    // points.
    if (!c.expected) return;
    // The box lines span the expected box, to within a pixel of line width.
    const float sx = kWidth / 8192.0f, sy = kHeight / 8192.0f;
    EXPECT_NEAR((tracked.minX + tracked.maxX) / 2 / sx, c.expected->cx, 1 / sx);
    EXPECT_NEAR((tracked.maxY - tracked.minY) / 2 / sy, c.expected->hh, 1 / sy);
}

constexpr uint32_t kOn = KX_TRACK_INTERPOLATE;
const std::vector<Report> kPair = {{100, 1000, 600, 0}, {110, 2000, 800, 1}};
const std::vector<Report> kWidePair = {{100, 1000, 600, 0}, {400, 2000, 800, 1}};
// Stamps count modulo 65536: from 65530 to 4 is a gap of 10, and 65535 lies 5 after the first
// report, exactly midway.
const std::vector<Report> kAcrossTheWrap = {{65530, 1000, 600, 0}, {4, 2000, 800, 1}};

// Between two reports the box is linear in the stamp, while labels come from the nearer one, or
// the earlier on a tie. At 108 of 100 to 110 the share is 0.8: centre 1000 + 800 = 1800, half
// height 600 + 160 = 760, labels 1. At 260 of 100 to 400 it is 160 / 300, giving 1533 and 707. A
// gap of 10 against a limit of 9 falls back to a stored report, and past the newest report the box
// stays there instead of moving on.
const TrackingFrameCase kTrackingFrameCases[] = {
    {"Midway", Kind::Traffic, kPair, 105, kOn, 0, Expected{0, 1500, 700}},
    {"OnTheFirstReport", Kind::Traffic, kPair, 100, kOn, 0, Expected{0, 1000, 600}},
    {"NearerTheSecond", Kind::Traffic, kPair, 108, kOn, 0, Expected{1, 1800, 760}},
    {"GapAboveMaxGap", Kind::Traffic, kPair, 106, kOn, 9, Expected{1, 2000, 800}},
    {"GapAboveTheDefault", Kind::Traffic, kWidePair, 260, kOn, 0, Expected{1, 2000, 800}},
    {"GapWithinAWiderMaxGap", Kind::Traffic, kWidePair, 260, kOn, 300, Expected{1, 1533, 707}},
    {"BeyondTheNewest", Kind::Traffic, kPair, 120, kOn, 0, Expected{1, 2000, 800}},
    {"AcrossTheWrap", Kind::Traffic, kAcrossTheWrap, 65535, kOn, 0, Expected{0, 1500, 700}},
    {"WithoutTheFlag", Kind::Traffic, kPair, 108, 0, 0, Expected{1, 2000, 800}},
    {"FaceLabelsAndNameBand", Kind::Face, kPair, 108, kOn, 0, Expected{1, 1800, 760}},
    {"FaceLabelsOfTheEarlierOnATie", Kind::Face, kPair, 105, kOn, 0, Expected{0, 1500, 700}},
    {"GoodsBatchesAsWithout", Kind::GoodsBatches, kPair, 105, kOn, 0, std::nullopt},
    {"MotionGridsAsWithout", Kind::MotionGrids, kPair, 105, kOn, 0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrackingFrame, ::testing::ValuesIn(kTrackingFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The option takes effect at the next draw, both ways, on reports already stored.
TEST_F(TrackingFrame, ChangesFromTheNextDraw) {
    // This test has no parameter, so it takes the "Midway" case by its position and relies on that
    // staying first in the table.
    const TrackingFrameCase interpolated = kTrackingFrameCases[0];
    feed(kTrackedPort, interpolated);
    feedReference(interpolated);
    // Drawn before the option is ever set; no report is fed between the draws, so the later
    // differences come from the option alone.
    const std::string off = drawnBy(gl, kTrackedPort, 105).table;
    setTracking(kTrackedPort, kOn, 0);
    const std::string on = drawnBy(gl, kTrackedPort, 105).table;
    EXPECT_EQ(firstDifference(on, drawnBy(gl, kReferencePort, 105).table), "");
    EXPECT_NE(on, off);
    setTracking(kTrackedPort, 0, 0);
    // Clearing the flag must bring back the very first table, which shows that interpolating left
    // the stored reports unchanged.
    EXPECT_EQ(firstDifference(drawnBy(gl, kTrackedPort, 105).table, off), "");
}

}  // namespace
