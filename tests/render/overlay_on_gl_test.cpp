// The renderers on the real OpenGL drawer: box lines and glyphs land where the recorded calls put
// them.
#include "capturing_gl_drawer.h"
#include "kx_png.h"
#include "render_fixture.h"
#include "support/gl_segments.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

namespace {

constexpr int kWindow = 1024;  // square, so that kScale maps analysis units onto it

struct GlCase {
    ObjectKind kind;
    int lineType;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to describe a
// failing case; without it the report would show the raw bytes of the struct.
void PrintTo(const GlCase& c, std::ostream* out) {
    *out << kindName(c.kind) << " line type " << c.lineType;
}

// All four records are filled whatever the kind, because record() later hands only the matching
// one to the renderer. Mask 0xFF sets every bit, so no row is missing for lack of its flag, and
// each name is copied with its terminating zero ("Ann" is 4 bytes).
AnyPayload scenePayload(ObjectKind kind) {
    AnyPayload payload(kind, 120);
    payload.setMask(0xFF);
    payload.face.byShowMaskEx = 0x03;
    payload.face.nID = 17;
    payload.face.fTemperature = 36.5f;
    memcpy(payload.face.szName, "Ann", 4);
    payload.traffic.nID = 4;
    payload.traffic.byType = 2;
    payload.body.nID = 9;
    payload.body.fScore = 0.75f;
    payload.goods.nID = 42;
    memcpy(payload.goods.szName, "shoe", 5);
    return payload;
}

ObjectStyle withLineType(int lineType) {
    ObjectStyle style = kPortDefaults;
    style.lineType = lineType;
    return style;
}

// This is the expectation for the GL run. drawing() leaves out the pen calls, so the list holds
// only what should appear in the window.
std::vector<DrawCall> recordedCalls(const AnyPayload& payload, int lineType) {
    RecordingDrawer recorder(kWindow, kWindow);
    drawPayload(recorder, withLineType(lineType), payload);
    return recorder.drawing();
}

// Draws the same payload in the same style as recordedCalls, so the two lists can be matched index
// by index. The captures are returned by value and outlive the local drawer.
std::vector<CapturingGlDrawer::Captured> glCalls(GlWindow& gl, const AnyPayload& payload,
                                                 int lineType) {
    CapturingGlDrawer drawer;
    drawer.SetupDrawer(gl.display(), gl.handlePtr());
    drawPayload(drawer, withLineType(lineType), payload);
    drawer.CleanDrawer();
    return drawer.captured;
}

// The outline a box call asks for: whole edges, or the quarter of each edge next to its corners.
std::vector<Segment> expectedOutline(const DrawCall& box) {
    const __KX_RECT& r = box.rect;
    // The corners run round the box from the bottom left, so that corner i and corner (i + 1) % 4
    // always bound one edge and the last edge closes at the first corner.
    const __KXPOINT corners[4] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top},
                                  {r.left, r.top}};
    auto segment = [](__KXPOINT a, __KXPOINT b) {
        return Segment{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                       static_cast<int>(b.y)};
    };
    auto towards = [](__KXPOINT from, __KXPOINT to) {
        // Weighted three to one, the result lies a quarter of the way along the edge. For an edge
        // from x 176 to 336 it gives (3 * 176 + 336) / 4 = 216, and with the ends swapped 296, so
        // the marks cover 176 to 216 and 296 to 336.
        return __KXPOINT{(3 * from.x + to.x) / 4, (3 * from.y + to.y) / 4};
    };
    std::vector<Segment> outline;
    for (int i = 0; i < 4; ++i) {
        const __KXPOINT from = corners[i], to = corners[(i + 1) % 4];
        if (box.border == RECT_BOLDER_FULL) {
            outline.push_back(segment(from, to));
        } else {
            outline.push_back(segment(from, towards(from, to)));
            outline.push_back(segment(towards(to, from), to));
        }
    }
    // The GL lines pass through the same function before the comparison, so neither the direction
    // nor the order in which a drawer emits its edges matters.
    return undirectedSorted(outline);
}

// Colour is not compared here; the callers check it on the captured vertices instead.
void expectSameCall(const DrawCall& gl, const DrawCall& recorded) {
    EXPECT_EQ(gl.kind, recorded.kind);
    EXPECT_EQ(gl.text, recorded.text);
    EXPECT_EQ(gl.fontSize, recorded.fontSize);
    EXPECT_EQ(gl.border, recorded.border);
    EXPECT_EQ(gl.width, recorded.width);
    // A fatal failure leaves only this helper, which is enough to keep the loop below from
    // indexing past the shorter list.
    ASSERT_EQ(gl.points.size(), recorded.points.size());
    for (size_t i = 0; i < gl.points.size(); ++i) {
        EXPECT_EQ(gl.points[i].x, recorded.points[i].x);
        EXPECT_EQ(gl.points[i].y, recorded.points[i].y);
    }
    EXPECT_EQ(0, memcmp(&gl.rect, &recorded.rect, sizeof gl.rect));
}

struct Bounds {
    float minX, minY, maxX, maxY;  // window pixels, y down
};

// The bounds start inverted, so the first polygon replaces all four. An empty list would return
// them inverted, which is why the caller asserts that there are polygons first.
Bounds glyphBounds(const std::vector<FeedbackPolygon>& polygons) {
    Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& polygon : polygons) {
        b.minX = std::min(b.minX, polygon.minX());
        b.maxX = std::max(b.maxX, polygon.maxX());
        // GL counts y upwards, so the flip swaps the ends: a polygon from GL y 800 to 820 covers
        // 204 to 224 counted from the top, and its maxY gives the upper edge.
        b.minY = std::min(b.minY, kWindow - polygon.maxY());
        b.maxY = std::max(b.maxY, kWindow - polygon.minY());
    }
    return b;
}

// Counts the bytes that start a character: UTF-8 continuation bytes have the form 10xxxxxx and are
// skipped, as are spaces, which leave no ink. Two CJK characters of three bytes each, a space and
// "Ann" count as 5.
size_t visibleCharacters(const std::string& utf8) {
    size_t count = 0;
    for (const char c : utf8)
        if (c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// A label or band runs along its outline's upper side, from its left end: the glyphs start at x0
// and hang below y0 by about one line of the font (the window is 1024 wide, so the pixel size is
// the font size argument).
void expectGlyphsAlongUpperSide(const CapturingGlDrawer::Captured& drawn) {
    const DrawCall& call = drawn.call;
    if (call.text.empty()) return;
    ASSERT_FALSE(drawn.polygons.empty());
    const float x0 = call.points[0].x, y0 = call.points[0].y;
    const float size = static_cast<float>(call.fontSize);
    const Bounds b = glyphBounds(drawn.polygons);
    // The limits allow one pixel of rounding outside the start point and scale with the font
    // otherwise. At size 20 the ink must begin within 10 pixels of x0, end at most 30 below y0 and
    // be more than 6.6 pixels tall, which rules out collapsed glyphs.
    EXPECT_GE(b.minX, x0 - 1);
    EXPECT_LE(b.minX, x0 + size / 2);
    EXPECT_GE(b.minY, y0 - 1);
    EXPECT_LE(b.maxY, y0 + 1.5f * size);
    EXPECT_GT(b.maxY - b.minY, size / 3);
    // Every character drawn whole: a glyph is at least one polygon.
    EXPECT_GE(drawn.polygons.size(), visibleCharacters(call.text));
    for (const auto& polygon : drawn.polygons)
        for (const auto& vertex : polygon.vertices) {
            EXPECT_FLOAT_EQ(vertex.r, call.color.r);
            EXPECT_FLOAT_EQ(vertex.g, call.color.g);
            EXPECT_FLOAT_EQ(vertex.b, call.color.b);
        }
}

class OverlayOnGl : public testing::TestWithParam<GlCase> {
protected:
    GlWindow gl{kWindow, kWindow};
};

// The recorder's calls serve as the expected list. Each GL call must first match its recorded
// twin, then the geometry that call produced is checked: glyphs for strings, line segments for
// boxes.
TEST_P(OverlayOnGl, BoxLinesAndGlyphsLandWhereTheRecordedCallsSay) {
    ASSERT_TRUE(gl.ok()) << gl.error();
    const AnyPayload payload = scenePayload(GetParam().kind);
    const auto recorded = recordedCalls(payload, GetParam().lineType);
    const auto drawn = glCalls(gl, payload, GetParam().lineType);

    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(drawn.size(), recorded.size());
    int boxes = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "call " << i << " " << recorded[i].text);
        expectSameCall(drawn[i].call, recorded[i]);
        if (recorded[i].kind == DrawCall::String) expectGlyphsAlongUpperSide(drawn[i]);
        if (recorded[i].kind != DrawCall::RectangleEx) continue;
        ++boxes;
        FeedbackCapture lines;
        lines.lines = drawn[i].lines;
        EXPECT_EQ(undirectedSorted(topDownSegments(lines, kWindow)), expectedOutline(recorded[i]));
        for (const auto& line : drawn[i].lines) {
            // The payload colour 0x00FF8000 has green 128 and blue 255, and a component is divided
            // by 256, giving 0.5 and about 0.996.
            EXPECT_FLOAT_EQ(line.a.g, 128 / 256.0f);
            EXPECT_FLOAT_EQ(line.a.b, 255 / 256.0f);
        }
    }
    // Without this count the test would pass when no box was drawn, since the line checks run only
    // for RectangleEx calls.
    EXPECT_EQ(boxes, 1);
}

INSTANTIATE_TEST_SUITE_P(Classes, OverlayOnGl,
                         testing::Values(GlCase{ObjectKind::Face, 1},
                                         GlCase{ObjectKind::Traffic, 0},
                                         GlCase{ObjectKind::Body, 1},
                                         GlCase{ObjectKind::Goods, 0}),
                         [](const testing::TestParamInfo<GlCase>& info) {
                             return std::string(kindName(info.param.kind));
                         });

struct SceneObject {
    ObjectKind kind;
    int left, top, width, height;
    uint32_t color;
};

// One object of each class where an integrator would see them: port defaults (corner marks,
// line width 3), a grey picture behind them so that the blue names show.
const SceneObject kScene[] = {
    {ObjectKind::Face, 80, 80, 120, 150, 0x0000FF00},
    {ObjectKind::Traffic, 560, 100, 240, 140, 0x0000FFFF},
    {ObjectKind::Body, 100, 520, 150, 330, 0x00FFFF00},
    {ObjectKind::Goods, 560, 560, 200, 150, 0x000080FF},
};

AnyPayload sceneObject(const SceneObject& object) {
    AnyPayload payload = scenePayload(object.kind);
    for (auto* placement : {&payload.face.nCenterX, &payload.traffic.nCenterX,
                            &payload.body.nCenterX, &payload.goods.nCenterX}) {
        int16_t* fields = placement;  // nCenterX, nCenterY, nHalfWidth, nHalfHeight in a row
        // The half sizes come first because the centre is built from them. The face, 120 wide at
        // left 80, gets half width 120 * 8 / 2 = 480 and centre 80 * 8 + 480 = 1120, so its left
        // edge is (1120 - 480) / 8 = 80 again.
        fields[2] = static_cast<int16_t>(object.width * kUnitsPerPixel / 2);
        fields[3] = static_cast<int16_t>(object.height * kUnitsPerPixel / 2);
        fields[0] = static_cast<int16_t>(object.left * kUnitsPerPixel + fields[2]);
        fields[1] = static_cast<int16_t>(object.top * kUnitsPerPixel + fields[3]);
    }
    payload.face.dwColor = payload.traffic.dwColor = object.color;
    payload.body.dwColor = payload.goods.dwColor = object.color;
    return payload;
}

// MakeColor divides by 256, so a component of 255 reads back as 254.
bool sameComponent(unsigned char read, uint32_t byte) {
    return std::abs(static_cast<int>(read) - static_cast<int>(byte)) <= 2;
}

// Looks for one matching pixel in the 5 x 5 block round the point, so a line shifted by a pixel or
// two still counts. The point must lie at least 2 pixels inside the window, as the scene's corners
// do, because the index is not clamped.
bool colourNear(const std::vector<unsigned char>& pixels, int x, int y, uint32_t color) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const unsigned char* p = &pixels[((y + dy) * kWindow + (x + dx)) * 3];
            // Red is the low byte of the colour: 0x000080FF asks for red 255, green 128 and blue
            // 0, in the order of the three bytes of a pixel.
            if (sameComponent(p[0], color & 0xFF) && sameComponent(p[1], (color >> 8) & 0xFF) &&
                sameComponent(p[2], (color >> 16) & 0xFF))
                return true;
        }
    return false;
}

TEST(OverlayScreenshot, OneObjectOfEachClass) {
    GlWindow gl(kWindow, kWindow);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.clear(0.55f, 0.55f, 0.55f);
    ObjectStyle style = kPortDefaults;
    style.langID = 0x0804;
    // The deleter returns the drawer through DestroyDrawer on every way out of the test, including
    // a fatal assertion.
    const std::unique_ptr<IBaseDrawer, void (*)(IBaseDrawer*)> drawer(CreateDrawer(0),
                                                                      DestroyDrawer);
    ASSERT_NE(drawer, nullptr);
    drawer->SetupDrawer(gl.display(), gl.handlePtr());
    for (const auto& object : kScene) {
        AnyPayload payload = sceneObject(object);
        // The 11 bytes are two characters of 3 bytes, a space, "Ann" and the zero. The name is set
        // for every object, but only the face's record is drawn with it.
        memcpy(payload.face.szName, "\xE5\xBC\xA0\xE4\xB8\x89 Ann", 11);  // two CJK characters
        drawPayload(*drawer, style, payload);
    }
    drawer->CleanDrawer();
    // Blocks until GL has completed the drawing, before the pixels are read back.
    glFinish();

    const auto pixels = gl.readPixels();
    const std::string path = std::string(KESTRIX_BINARY_DIR) + "/render_overlays.png";
    std::string error;
    // Not fatal and placed before the colour checks, so the picture is attempted even when a
    // colour check then fails.
    EXPECT_TRUE(kxpng::writePng(path, {kWindow, kWindow, pixels}, &error)) << error;
    for (const auto& object : kScene)
        EXPECT_TRUE(colourNear(pixels, object.left, object.top, object.color))
            << kindName(object.kind);
}

}  // namespace
