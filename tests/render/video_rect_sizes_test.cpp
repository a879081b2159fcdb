// A video rectangle W x H at an offset draws what a W x H window draws, moved by the offset:
// boxes, every label row, name bands, text sizes and motion cells, captured in feedback mode.
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 330;
constexpr int kGridSide = 16;

// Faces with every label and a name band, spread over the analysis space, and a motion grid.
void inputScene(int port) {
    std::vector<RV_KX_OBJECT_FACE> faces(5);
    const int16_t centres[5][2] = {{900, 900}, {7300, 1200}, {4096, 4096}, {1500, 7000},
                                   {7000, 7300}};
    for (size_t i = 0; i < faces.size(); ++i) {
        RV_KX_OBJECT_FACE& f = faces[i];
        f = RV_KX_OBJECT_FACE{};
        f.dwColor = 0x3080F0u + static_cast<uint32_t>(i);
        f.nCenterX = centres[i][0];
        f.nCenterY = centres[i][1];
        f.nHalfWidth = static_cast<int16_t>(400 + 150 * i);
        f.nHalfHeight = static_cast<int16_t>(600 + 100 * i);
        f.byShowMask = 0xFF;
        f.byShowMaskEx = 0x1;
        f.nID = 100 + static_cast<uint32_t>(i);
        f.byConfidence = 88;
        f.byQuality = 61;
        f.fScore = 0.5f;
        f.nSize = 120;
        std::snprintf(f.szName, sizeof f.szName, "Visitor %zu", i);
    }
    // ASSERT_EQ returns only from the function it stands in, which has to be void. A rejected
    // input therefore ends inputScene but not capture, which goes on to draw with the failure
    // recorded.
    ASSERT_EQ(portscene::input(port, INTL_CLASS_FACE, faces), 0);
    std::vector<uint8_t> cells(kGridSide * kGridSide, 0);
    // One active cell a row, with the column moving on by 7: row 3 gets column 21 % 16 = 5, index
    // 53. As 7 and 16 share no factor, no two rows use the same column.
    for (int i = 0; i < kGridSide; ++i) cells[i * kGridSide + (i * 7) % kGridSide] = 1;
    // The grid only points at the cells, so the vector has to stay alive until KX_InputCommonData
    // has returned.
    RV_KX_MOTION_FULL grid{portscene::kFrame, portscene::kPts, kGridSide, kGridSide, cells.data()};
    ASSERT_EQ(KX_InputCommonData(port, KX_DATATYPE_MOTION, &grid, sizeof grid,
                                 static_cast<int>(portscene::kFrame)),
              0);
}

struct Captured {
    std::vector<std::vector<float>> lines;     // x1, y1, x2, y2 in GL window coordinates
    std::vector<std::vector<float>> polygons;  // every vertex's x, y
};

// What a port with the scene draws into a window of this size, under this rectangle; everything
// moved back by (dx, dy).
Captured capture(int windowWidth, int windowHeight, const KX_VIDEO_RECT* rect, float dx,
                 float dy, uint32_t labelFlags = 0) {
    GlPort port(kPort, windowWidth, windowHeight, objectsAndMotion());
    EXPECT_TRUE(port.ok()) << port.error();
    Captured captured;
    if (!port.ok()) return captured;
    inputScene(kPort);
    if (labelFlags != 0) {
        EXPECT_EQ(portscene::setLabelStyle(kPort, labelFlags), 0);
    }
    if (rect != nullptr) {
        KX_VIDEO_RECT copy = *rect;
        EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &copy, sizeof copy), 0);
    }
    const FeedbackCapture feedback = portscene::drawInFeedback(port.gl(), kPort, 5);
    port.close();
    EXPECT_FALSE(feedback.overflowed);
    for (const FeedbackLine& l : feedback.lines)
        captured.lines.push_back({l.a.x - dx, l.a.y - dy, l.b.x - dx, l.b.y - dy});
    for (const FeedbackPolygon& p : feedback.polygons) {
        std::vector<float> xy;
        for (const FeedbackVertex& v : p.vertices) xy.insert(xy.end(), {v.x - dx, v.y - dy});
        captured.polygons.push_back(xy);
    }
    return captured;
}

// Compares index by index, so the order of drawing counts too. The size checks come first and end
// the function on a mismatch, which keeps the reads of both lists in range. The 0.01 pixel leaves
// room for rounding when the offset is subtracted.
void expectSame(const std::vector<std::vector<float>>& moved,
                const std::vector<std::vector<float>>& reference, const char* what) {
    ASSERT_EQ(moved.size(), reference.size()) << what;
    for (size_t i = 0; i < moved.size(); ++i) {
        ASSERT_EQ(moved[i].size(), reference[i].size()) << what << " " << i;
        for (size_t k = 0; k < moved[i].size(); ++k)
            ASSERT_NEAR(moved[i][k], reference[i][k], 0.01f) << what << " " << i << " value " << k;
    }
}

struct SizeCase {
    const char* name;
    int areaWidth, areaHeight;
    KX_VIDEO_RECT rect;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class VideoRectSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(VideoRectSizes, DrawTheLinesAndGlyphsOfAWindowOfTheRectanglesSizeMoved) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const SizeCase& c = GetParam();
    const KX_VIDEO_RECT& rect = c.rect;
    const Captured reference = capture(rect.width, rect.height, nullptr, 0, 0);
    // Two empty captures would compare equal, so the reference must first prove that the scene
    // draws lines and glyphs.
    ASSERT_GT(reference.lines.size(), 40u);
    ASSERT_GT(reference.polygons.size(), 100u) << "the scene draws its label texts";
    // The rectangle's lower left corner in OpenGL window coordinates of the area.
    const float dx = static_cast<float>(rect.x);
    // rect.y counts down from the area's top while OpenGL counts up from the bottom:
    // SmallTileInALargeWindow gives 720 - 133 - 253 = 334, and PartlyOutside gives 300 + 45 - 390
    // = -45, below the window.
    const float dy = static_cast<float>(c.areaHeight - rect.y - rect.height);
    const Captured moved = capture(c.areaWidth, c.areaHeight, &rect, dx, dy);
    expectSame(moved.lines, reference.lines, "line");
    expectSame(moved.polygons, reference.polygons, "glyph quad");
}

constexpr uint32_t kRectSize = sizeof(KX_VIDEO_RECT);

// Each rectangle lists its size field and flags, then x, y, width and height. PartlyOutside and
// ClippedToo are held to the same counts as the rest, so neither the window's edge nor
// KX_VIDEO_CLIP may drop geometry from the feedback.
INSTANTIATE_TEST_SUITE_P(
    Rects, VideoRectSizes,
    testing::Values(SizeCase{"Pillarbox", 640, 360, {kRectSize, 0, 80, 0, 480, 360}},
                    SizeCase{"SmallTileInALargeWindow", 1280, 720, {kRectSize, 0, 401, 133, 450, 253}},
                    SizeCase{"OddSizes", 500, 400, {kRectSize, 0, 33, 71, 331, 187}},
                    SizeCase{"PartlyOutside", 400, 300, {kRectSize, 0, -60, -45, 520, 390}},
                    SizeCase{"ClippedToo", 640, 360, {kRectSize, KX_VIDEO_CLIP, 80, 0, 480, 360}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Extent {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;  // GL window coordinates
};

// The extent starts inside out, so the first vertex sets all four sides. Without polygons it stays
// that way and would satisfy the four bounds below, which is why the test first asserts that
// something was drawn.
Extent glyphExtent(const Captured& captured) {
    Extent e;
    for (const auto& xy : captured.polygons)
        for (size_t k = 0; k + 1 < xy.size(); k += 2) {
            e.left = std::min(e.left, xy[k]), e.right = std::max(e.right, xy[k]);
            e.bottom = std::min(e.bottom, xy[k + 1]), e.top = std::max(e.top, xy[k + 1]);
        }
    return e;
}

struct KeepInsideCase {
    const char* name;
    uint32_t videoFlags;
    // Where the label texts must stay, in GL window coordinates of the 640 x 360 area.
    float left, bottom, right, top;
    bool reachTheBars;  // some text lies beside the rectangle
};

void PrintTo(const KeepInsideCase& c, std::ostream* out) { *out << c.name; }

class VideoRectKeepInside : public testing::TestWithParam<KeepInsideCase> {};

// The pillarbox of the table above, its faces' columns at its edges.
TEST_P(VideoRectKeepInside, KeepsLabelColumnsInsideTheAreaOrTheClippedRectangle) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const KeepInsideCase& c = GetParam();
    // In OpenGL coordinates this rectangle covers x from 400 to 640 and y from 360 - 0 - 180 = 180
    // up to 360. It touches the area's top and right edges, so room for text beside it lies only
    // to the left and below.
    const KX_VIDEO_RECT rect{sizeof rect, c.videoFlags, 400, 0, 240, 180};
    const Captured drawn = capture(640, 360, &rect, 0, 0, KX_LABEL_KEEP_INSIDE);
    ASSERT_FALSE(drawn.polygons.empty());
    const Extent e = glyphExtent(drawn);
    const float slack = 1.0f;
    EXPECT_GE(e.left, c.left - slack);
    EXPECT_LE(e.right, c.right + slack);
    EXPECT_GE(e.bottom, c.bottom - slack);
    EXPECT_LE(e.top, c.top + slack);
    // The equality works both ways: without clipping some text must lie left of 399 or below 179,
    // and with clipping none may. The bounds alone would also pass if labels were held to the
    // rectangle in both cases.
    EXPECT_EQ(e.left < 400 - slack || e.bottom < 180 - slack, c.reachTheBars);
}

INSTANTIATE_TEST_SUITE_P(Flags, VideoRectKeepInside,
                         testing::Values(KeepInsideCase{"InsideTheArea", 0, 0, 0, 640, 360, true},
                                         KeepInsideCase{"InsideTheClippedRectangle", KX_VIDEO_CLIP,
                                                        400, 180, 640, 360, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
