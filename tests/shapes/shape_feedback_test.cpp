// Each kind of shape in GL feedback (fixed function), where the analysis space puts it for the
// whole window and for a video rectangle; the direction mark's head on the "in" side; free
// texts at the video rectangle's corners.
#include "shape_builder.h"

#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kPort = 74;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Placement {
    const char* name;
    int x, y, width, height;  // 0 x 0: the whole window
};

void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }

const Placement kPlacements[] = {{"Window", 0, 0, 0, 0}, {"VideoRect", 100, 40, 320, 200}};

// Window pixels, origin bottom left, of an analysis point under the placement.
struct Mapping {
    Placement place;
    float w() const { return place.width > 0 ? float(place.width) : float(kWidth); }
    float h() const { return place.height > 0 ? float(place.height) : float(kHeight); }
    float x(float ax) const { return float(place.x) + ax * w() / 8192.0f; }
    float y(float ay) const { return float(kHeight) - (float(place.y) + ay * h() / 8192.0f); }
};

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    void add(float x, float y) {
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
    }
    bool empty() const { return right < left; }
};

bool colourIs(const FeedbackVertex& v, float r, float g, float b) {
    return std::fabs(v.r - r) < 0.02f && std::fabs(v.g - g) < 0.02f && std::fabs(v.b - b) < 0.02f;
}

struct KindCase {
    const char* name;
    uint16_t kind;
    std::vector<KX_POINT_F> points;
    float radius;
    uint8_t lineWidth;
    // The box its lines must fill, in analysis units, widened in window pixels by `spread`.
    float left, top, right, bottom;
    float spreadX, spreadY;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

const KindCase kKinds[] = {
    {"Zone", KX_SHAPE_ZONE, {{1024, 1024}, {3072, 1024}, {3072, 3072}, {1024, 3072}}, 0, 3,
     1024, 1024, 3072, 3072, 0, 0},
    {"ConcaveZoneOfOtherWidth", KX_SHAPE_ZONE, {{1024, 1024}, {3072, 1024}, {2048, 2048}, {3072, 3072}, {1024, 3072}}, 0, 5,
     1024, 1024, 3072, 3072, 0, 0},
    {"Line", KX_SHAPE_LINE, {{4096, 1024}, {5120, 1536}, {7168, 1024}}, 0, 3, 4096, 1024, 7168, 1536, 0, 0},
    {"Circle", KX_SHAPE_CIRCLE, {{2048, 5120}}, 1024, 3, 1024, 4096, 3072, 6144, 0, 0},
    {"Dot", KX_SHAPE_DOTS, {{5120, 5120}}, 0, 3, 5120, 5120, 5120, 5120, 3, 0},
};

class ShapeKindsInFeedback : public GlPortTestWithParam<std::tuple<KindCase, Placement>> {
protected:
    ShapeKindsInFeedback() : GlPortFixture(kPort, kWidth, kHeight) {}
};

TEST_P(ShapeKindsInFeedback, FillTheBoxTheSpaceMapsThemTo) {
    const KindCase& c = std::get<0>(GetParam());
    const Mapping map{std::get<1>(GetParam())};
    if (map.place.width > 0) {
        KX_VIDEO_RECT rect{sizeof rect, 0, map.place.x, map.place.y, map.place.width, map.place.height};
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    }
    ShapeBuilder set;
    KX_SHAPE& shape = set.add(1, c.kind, c.points, 0x00FF00);  // green
    shape.radius = c.radius;
    shape.lineWidth = c.lineWidth;
    ASSERT_EQ(set.send(kPort), 0);
    const FeedbackCapture feedback = portscene::drawInFeedback(gl, kPort);
    Box box;
    for (const FeedbackLine& line : feedback.lines) {
        ASSERT_TRUE(colourIs(line.a, 0, 1, 0)) << "nothing but the shape";
        box.add(line.a.x, line.a.y);
        box.add(line.b.x, line.b.y);
    }
    ASSERT_FALSE(box.empty());
    const float tolerance = 1.5f;
    EXPECT_NEAR(box.left, map.x(c.left) - c.spreadX, tolerance);
    EXPECT_NEAR(box.right, map.x(c.right) + c.spreadX, tolerance);
    EXPECT_NEAR(box.top, map.y(c.top) + c.spreadY, tolerance);
    EXPECT_NEAR(box.bottom, map.y(c.bottom) - c.spreadY, tolerance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ShapeKindsInFeedback,
                         testing::Combine(testing::ValuesIn(kKinds), testing::ValuesIn(kPlacements)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Lines meeting at a point: the mark's line and the arrow's two strokes meet at its head.
int linesEndingNear(const FeedbackCapture& feedback, float x, float y) {
    int count = 0;
    for (const FeedbackLine& line : feedback.lines)
        if ((std::hypot(line.a.x - x, line.a.y - y) < 1.5f) || (std::hypot(line.b.x - x, line.b.y - y) < 1.5f))
            ++count;
    return count;
}

class ShapeMarksInFeedback : public GlPortTest {
protected:
    ShapeMarksInFeedback() : GlPortTest(kPort, kWidth, kHeight) {}
};

// Walking a line from its first point to its last, "in" is from the right-hand side to the left;
// the mark across each segment has its head on the left (as seen on screen).
TEST_F(ShapeMarksInFeedback, DirectionMarksPointToTheLeftOfTheWayTheLineRuns) {
    struct Way {
        const char* name;
        KX_POINT_F from, to;
        float headDx, headDy;  // window pixels, y up, from the segment's middle
    };
    const Way ways[] = {
        {"Eastward", {1024, 4096}, {7168, 4096}, 0, 12},
        {"Westward", {7168, 4096}, {1024, 4096}, 0, -12},
        {"Southward", {4096, 1024}, {4096, 7168}, 12, 0},
        {"Northward", {4096, 7168}, {4096, 1024}, -12, 0},
    };
    const Mapping map{kPlacements[0]};
    for (const Way& way : ways) {
        ShapeBuilder set;
        set.add(1, KX_SHAPE_LINE, {way.from, way.to}, 0xFFFFFF, KX_SHAPE_DIRECTION).lineWidth = 3;
        ASSERT_EQ(set.send(kPort), 0);
        const FeedbackCapture feedback = portscene::drawInFeedback(gl, kPort);
        const float mx = map.x((way.from.x + way.to.x) / 2), my = map.y((way.from.y + way.to.y) / 2);
        EXPECT_EQ(linesEndingNear(feedback, mx + way.headDx, my + way.headDy), 3) << way.name;
        EXPECT_EQ(linesEndingNear(feedback, mx - way.headDx, my - way.headDy), 1) << way.name;
    }
}

TEST_F(ShapeMarksInFeedback, AnArrowsHeadIsAtItsSecondPoint) {
    ShapeBuilder set;
    set.add(1, KX_SHAPE_ARROW, {{1024, 4096}, {7168, 4096}}, 0xFFFFFF).lineWidth = 3;
    ASSERT_EQ(set.send(kPort), 0);
    const FeedbackCapture feedback = portscene::drawInFeedback(gl, kPort);
    const Mapping map{kPlacements[0]};
    EXPECT_EQ(linesEndingNear(feedback, map.x(7168), map.y(4096)), 3);
    EXPECT_EQ(linesEndingNear(feedback, map.x(1024), map.y(4096)), 1);
}

// Glyph quads of a text anchored at a corner lie inside the video rectangle, its box inset by
// the text's pixel size from that corner's two sides.
TEST_F(ShapeMarksInFeedback, AnchoredTextsSitInTheVideoRectanglesCorners) {
    const Placement place = kPlacements[1];
    KX_VIDEO_RECT rect{sizeof rect, 0, place.x, place.y, place.width, place.height};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    const float inset = std::floor(place.width * 64.0f / 1024.0f);  // text size 64
    const float left = float(place.x), right = float(place.x + place.width);
    const float top = float(kHeight - place.y), bottom = float(kHeight - place.y - place.height);
    for (uint8_t anchor = KX_ANCHOR_TOP_LEFT; anchor <= KX_ANCHOR_BOTTOM_RIGHT; ++anchor) {
        ShapeBuilder set;
        KX_SHAPE& text = set.add(1, KX_SHAPE_TEXT, {{0, 0}}, 0xFFFFFF, 0, "Cam 12");
        text.anchor = anchor;
        text.textSize = 64;
        ASSERT_EQ(set.send(kPort), 0);
        const FeedbackCapture feedback = portscene::drawInFeedback(gl, kPort);
        Box glyphs;
        for (const FeedbackPolygon& quad : feedback.polygons)
            for (const FeedbackVertex& v : quad.vertices) glyphs.add(v.x, v.y);
        ASSERT_FALSE(glyphs.empty()) << int(anchor);
        const bool atRight = anchor == KX_ANCHOR_TOP_RIGHT || anchor == KX_ANCHOR_BOTTOM_RIGHT;
        const bool atBottom = anchor == KX_ANCHOR_BOTTOM_LEFT || anchor == KX_ANCHOR_BOTTOM_RIGHT;
        // The text's box stands off the two sides by its size; its ink, within the box, a
        // little further.
        const float offSide = atRight ? right - glyphs.right : glyphs.left - left;
        const float offEnd = atBottom ? glyphs.bottom - bottom : top - glyphs.top;
        EXPECT_GE(offSide, inset - 0.5f) << int(anchor);
        EXPECT_LE(offSide, inset * 1.5f) << int(anchor);
        EXPECT_GE(offEnd, inset - 0.5f) << int(anchor);
        EXPECT_LE(offEnd, inset * 1.5f) << int(anchor);
    }
}

}  // namespace
