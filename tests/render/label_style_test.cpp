// What each label style flag puts on screen, on real OpenGL through the exported functions:
// plates behind the text, outlines around glyphs, columns kept inside the window, columns apart.
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using portscene::faceAt;

constexpr int kPort = 310;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint8_t kIdRow = 0x01;
constexpr uint8_t kNoBox = 5;  // a line type that draws no box

// An extent grown point by point. It starts inside out, so the first add sets all four edges, and
// it counts as empty until then; one single point already makes it non-empty.
struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;  // y down
    bool empty() const { return right < left; }
    void add(float x, float y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    // `slack` widens this box on all four sides. With slack 0, a contains b together with b
    // contains a means the two are equal, which the tests below use as their comparison.
    bool contains(const Box& b, float slack) const {
        return b.left >= left - slack && b.right <= right + slack && b.top >= top - slack &&
               b.bottom <= bottom + slack;
    }
    // The comparisons are strict, so boxes that only share an edge do not intersect.
    bool intersects(const Box& b) const {
        return left < b.right && b.left < right && top < b.bottom && b.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << "]";
}

// Objects enabled, their boxes not drawn: the labels alone.
class PortOnGl : public GlPortTest {
protected:
    PortOnGl() : GlPortTest(kPort, 1024, 576, PortLook{true, false, kNoBox, std::nullopt}) {}

    void inputFaces(std::vector<RV_KX_OBJECT_FACE> faces) {
        ASSERT_EQ(portscene::input(kPort, INTL_CLASS_FACE, faces), 0);
    }
    // Sets the style anew before each drawing, so one test can draw the same input under several
    // styles without feeding the faces again.
    std::vector<unsigned char> pixels(uint32_t flags, uint8_t alpha = 255) {
        EXPECT_EQ(portscene::setLabelStyle(kPort, flags, alpha), 0);
        return portscene::drawToPixels(gl, kPort, kGrey);
    }
    // OpenGL clips to the view volume in feedback mode too. Tests that look for label vertices
    // beyond the window, or need whole columns there, pass a `widen` of 3; the others keep 1.
    FeedbackCapture feedback(uint32_t flags, int widen = 1) {
        EXPECT_EQ(portscene::setLabelStyle(kPort, flags), 0);
        return portscene::drawInFeedback(gl, kPort, widen);
    }
    const unsigned char* at(const std::vector<unsigned char>& p, int x, int y) const {
        // Three bytes per pixel and no padding between rows. The cast comes before the product, so
        // the index is computed in size_t.
        return &p[(static_cast<size_t>(y) * gl.width() + x) * 3];
    }
    // The background 0.5 falls between two byte values, 127 and 128, so a difference of 1 still
    // counts as background.
    bool isGrey(const unsigned char* p) const {
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - kGreyByte) > 1) return false;
        return true;
    }
    bool isDark(const unsigned char* p, int below) const {
        return p[0] < below && p[1] < below && p[2] < below;
    }
    // Window pixels of the text, from a drawing without plate or outline.
    Box inkBox(const std::vector<unsigned char>& plain) const {
        // Anything that is not background counts as text, faint anti-aliased edges included, so
        // this box is as large as the ink can be. It stays empty when no text was drawn, which the
        // caller has to check.
        Box box;
        for (int y = 0; y < gl.height(); ++y)
            for (int x = 0; x < gl.width(); ++x)
                if (!isGrey(at(plain, x, y))) box.add(static_cast<float>(x), static_cast<float>(y));
        return box;
    }

    static constexpr float kGrey = 0.5f;
    static constexpr int kGreyByte = 128;
};

// In window pixels, y down.
Box boxOf(const FeedbackPolygon& polygon, int windowHeight) {
    Box box;
    // Feedback vertices have y going up from the lower edge, while the pixel tests count down from
    // the top: in a window 576 high, a vertex at y 500 becomes 76.
    for (const FeedbackVertex& v : polygon.vertices) box.add(v.x, static_cast<float>(windowHeight) - v.y);
    return box;
}

bool black(const FeedbackPolygon& polygon) {
    // Judges by the first vertex alone, which is enough for polygons of one colour. The comparison
    // with 0 is exact, so a very dark colour is not black here; at() throws for a polygon without
    // vertices.
    const FeedbackVertex& v = polygon.vertices.at(0);
    return v.r == 0 && v.g == 0 && v.b == 0;
}

// Polygons in drawing order, grouped into runs of black and of coloured ones.
struct ColourRun {
    bool black;
    size_t length;
};

std::vector<ColourRun> colourRuns(const FeedbackCapture& capture) {
    std::vector<ColourRun> runs;
    for (const FeedbackPolygon& polygon : capture.polygons) {
        // A new run starts at length 0 and the increment below counts its first polygon. Two plate
        // triangles followed by eight glyph triangles give the runs {black, 2} and {coloured, 8}.
        if (runs.empty() || runs.back().black != black(polygon)) runs.push_back({black(polygon), 0});
        ++runs.back().length;
    }
    return runs;
}

// A face 120 x 200 pixels: its label rows are drawn at 24 pixels in a window 1024 wide.
RV_KX_OBJECT_FACE labelledFace(const GlWindow& gl, uint8_t mask) {
    return faceAt(gl, 200, 150, 120, 200, kWhite, mask);
}

// Finds the plate as the extent of the nearly black pixels, compares it with the ink of a drawing
// without a style, then checks each pixel: background inside the extent must have turned dark, and
// outside it nothing may be drawn.
TEST_F(PortOnGl, PlateFillsTheTextsWidthAndLineHeightInBlack) {
    inputFaces({labelledFace(gl, kIdRow)});
    const auto plain = pixels(0);
    const auto plated = pixels(KX_LABEL_PLATE, 255);
    const Box ink = inkBox(plain);
    // An empty box has inverted edges, and the width and height checks below would mean nothing
    // with it.
    ASSERT_FALSE(ink.empty());

    Box plate;
    for (int y = 0; y < gl.height(); ++y)
        for (int x = 0; x < gl.width(); ++x)
            if (isDark(at(plated, x, y), 16)) plate.add(static_cast<float>(x), static_cast<float>(y));
    ASSERT_FALSE(plate.empty());
    EXPECT_TRUE(plate.contains(ink, 1)) << "plate " << plate << " text " << ink;
    // The 8 pixels leave room for a small margin around the ink, but not for a plate as wide as
    // the face or the window.
    EXPECT_LE(plate.right - plate.left, ink.right - ink.left + 8) << "as wide as the text";
    EXPECT_GE(plate.bottom - plate.top, ink.bottom - ink.top);
    EXPECT_LE(plate.bottom - plate.top, 2 * 24) << "one line of the 24-pixel font";
    for (int y = 0; y < gl.height(); ++y)
        for (int x = 0; x < gl.width(); ++x) {
            const bool inside = x >= plate.left && x <= plate.right && y >= plate.top &&
                                y <= plate.bottom;
            if (inside) {
                // Where the text leaves the background, the plate shows.
                if (isGrey(at(plain, x, y))) {
                    // Only pixels that are background in the plain drawing are checked, since
                    // those the text covers hold white or a blend of white and black.
                    ASSERT_TRUE(isDark(at(plated, x, y), 16))
                        << "background inside the plate at " << x << "," << y;
                }
            } else {
                ASSERT_TRUE(isGrey(at(plated, x, y))) << "nothing outside it at " << x << "," << y;
            }
        }
}

TEST_F(PortOnGl, PlateAlphaBlendsTheBackgroundThrough) {
    inputFaces({labelledFace(gl, kIdRow)});
    // The ink is measured without the plate, because a blended plate would itself count as not
    // grey and widen the box.
    const Box ink = inkBox(pixels(0));
    const auto half = pixels(KX_LABEL_PLATE, 128);
    // Just left of the first glyph, inside the plate: background times (1 - 128/255).
    const int x = static_cast<int>(ink.left) - 1, y = static_cast<int>((ink.top + ink.bottom) / 2);
    const unsigned char* p = at(half, x, y);
    // 128 * (1 - 128/255) is 63.75, and the tolerance of 3 takes up rounding in the blend.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], kGreyByte * (1 - 128 / 255.0), 3) << x << "," << y;
}

TEST_F(PortOnGl, EachRowsPlateComesJustBeforeItsGlyphs) {
    inputFaces({labelledFace(gl, kIdRow | 0x04 | 0x08)});  // ID, CONF, QLTY
    const FeedbackCapture plain = feedback(0);
    const FeedbackCapture plated = feedback(KX_LABEL_PLATE);
    // Feedback gives a quad as two triangles.
    ASSERT_EQ(plated.polygons.size(), plain.polygons.size() + 2 * 3) << "one plate per row";
    const std::vector<ColourRun> runs = colourRuns(plated);
    // Three rows, each a plate followed by its glyphs, make six runs. If all plates were drawn
    // first there would be only two.
    ASSERT_EQ(runs.size(), 6u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].black, i % 2 == 0) << "run " << i;
        if (runs[i].black) {
            // Exactly two triangles, so no two plates stand together and no plate is drawn twice.
            EXPECT_EQ(runs[i].length, 2u) << "run " << i;
        }
    }
    // Every glyph lies on the plate recorded before it.
    Box plate;
    // Each half of a quad cut along its diagonal has the box of the whole quad, so it does no harm
    // that a plate's second triangle replaces the first. The order matters: a glyph is compared
    // with the latest plate before it.
    for (const FeedbackPolygon& polygon : plated.polygons) {
        const Box box = boxOf(polygon, gl.height());
        if (black(polygon))
            plate = box;
        else
            EXPECT_TRUE(plate.contains(box, 2.5f)) << "glyph " << box << " plate " << plate;
    }
}

// Compares two drawings pixel by pixel in both directions: a dark pixel must have text within one
// pixel of it, and background touching bright text must have become dark. The loops leave out the
// outermost pixels so that the 3 x 3 neighbourhood stays within the picture.
TEST_F(PortOnGl, OutlineDarkensThePixelsAroundEveryGlyphAndNoOthers) {
    inputFaces({labelledFace(gl, kIdRow)});
    const auto plain = pixels(0);
    const auto outlined = pixels(KX_LABEL_OUTLINE);
    int ring = 0;
    for (int y = 1; y + 1 < gl.height(); ++y)
        for (int x = 1; x + 1 < gl.width(); ++x) {
            bool nearText = false, nearBright = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const unsigned char* p = at(plain, x + dx, y + dy);
                    nearText = nearText || !isGrey(p);
                    // Bright means nearly full text colour. Faint glyph edges do not count, so
                    // background beside them need not turn dark.
                    nearBright = nearBright || p[0] > 200;
                }
            const unsigned char* o = at(outlined, x, y);
            if (isDark(o, 60)) {
                ASSERT_TRUE(nearText) << "outline pixel away from the text at " << x << "," << y;
                ++ring;
            }
            // Background next to a bright text pixel becomes dark.
            if (nearBright && isGrey(at(plain, x, y))) {
                ASSERT_LT(o[0], 100) << "background beside a glyph at " << x << "," << y;
            }
        }
    // Without a minimum, a drawing with no outline around faint text could pass the loop above
    // without a single dark pixel.
    EXPECT_GT(ring, 40);
    // Confirms that the threshold of 60 picks out the outline alone: the plain text on grey never
    // gets that dark.
    for (int y = 0; y < gl.height(); ++y) {
        for (int x = 0; x < gl.width(); ++x) {
            ASSERT_FALSE(isDark(at(plain, x, y), 60)) << "no dark pixel without the outline";
        }
    }
}

// A glyph and its outline are one quad: the glyph's own, grown by the stroke.
TEST_F(PortOnGl, OutlineGrowsEachGlyphsQuadByItsStroke) {
    inputFaces({labelledFace(gl, kIdRow | 0x04)});
    const FeedbackCapture plain = feedback(0);
    const FeedbackCapture outlined = feedback(KX_LABEL_OUTLINE);
    ASSERT_FALSE(plain.polygons.empty());
    // Equal counts show that the outline adds no polygons of its own, and they let the loop pair
    // the glyphs of both drawings by index.
    ASSERT_EQ(outlined.polygons.size(), plain.polygons.size());
    // Each quad is two triangles.
    for (size_t glyph = 0; glyph + 1 < plain.polygons.size(); glyph += 2) {
        Box outline = boxOf(outlined.polygons[glyph], gl.height());
        const Box second = boxOf(outlined.polygons[glyph + 1], gl.height());
        // Joins the second triangle to the first by its two extreme corners, so the result is the
        // whole quad however it was divided.
        outline.add(second.left, second.top), outline.add(second.right, second.bottom);
        Box own = boxOf(plain.polygons[glyph], gl.height());
        const Box half = boxOf(plain.polygons[glyph + 1], gl.height());
        own.add(half.left, half.top), own.add(half.right, half.bottom);
        // The stroke is one pixel wide at these sizes; its anti-aliased edge may take one
        // more, and it lies around the glyph's ink, which is within the glyph's quad.
        EXPECT_GE(outline.left, own.left - 2.01) << "glyph " << glyph / 2;
        // Together with the check above, the left edge may move outward by 0 to 2 pixels and never
        // inward; the other three sides follow the same rule.
        EXPECT_LE(outline.left, own.left) << "glyph " << glyph / 2;
        EXPECT_LE(outline.right, own.right + 2.01) << "glyph " << glyph / 2;
        EXPECT_GE(outline.right, own.right) << "glyph " << glyph / 2;
        EXPECT_GE(outline.top, own.top - 2.01) << "glyph " << glyph / 2;
        EXPECT_LE(outline.top, own.top) << "glyph " << glyph / 2;
        EXPECT_LE(outline.bottom, own.bottom + 2.01) << "glyph " << glyph / 2;
        EXPECT_GE(outline.bottom, own.bottom) << "glyph " << glyph / 2;
    }
}

TEST_F(PortOnGl, NameBandsKeepTheirLookWhateverTheStyle) {
    // The mask of 0 asks for no label rows and the last argument turns on the name, so every
    // polygon captured belongs to the band.
    RV_KX_OBJECT_FACE face = faceAt(gl, 200, 150, 300, 200, kWhite, 0, 0x01);
    std::strcpy(face.szName, "Band");
    inputFaces({face});
    const FeedbackCapture plain = feedback(0);
    const FeedbackCapture styled = feedback(0xF);
    ASSERT_FALSE(plain.polygons.empty());
    ASSERT_EQ(styled.polygons.size(), plain.polygons.size());
    for (size_t i = 0; i < plain.polygons.size(); ++i) {
        const Box a = boxOf(plain.polygons[i], gl.height()), b = boxOf(styled.polygons[i], gl.height());
        // Containment both ways without slack: each polygon must keep its exact extent, not merely
        // stay close.
        EXPECT_TRUE(a.contains(b, 0) && b.contains(a, 0)) << "polygon " << i;
    }
}

// Label columns of faces at and past every edge of the window.
struct EdgeCase {
    const char* name;
    float left, top, width, height;
    bool outsideByDefault;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

constexpr uint8_t kEveryRow = 0xFF;
constexpr uint8_t kTemperature = 0x02;

// The face's place and the additional flags are separate parameters, so each edge runs once with
// KEEP_INSIDE alone and once with the other flags added.
class KeepInside : public PortOnGl, public testing::WithParamInterface<std::tuple<EdgeCase, uint32_t>> {};

// Counts vertices, not polygons, so one glyph can add several. The 0.01 keeps rounding at the very
// edge from counting as outside, and since both ends of the range are tested, it makes no
// difference here that y goes up.
int verticesOutside(const FeedbackCapture& capture, int width, int height) {
    int outside = 0;
    for (const FeedbackPolygon& polygon : capture.polygons)
        for (const FeedbackVertex& v : polygon.vertices)
            if (v.x < -0.01f || v.x > width + 0.01f || v.y < -0.01f || v.y > height + 0.01f)
                ++outside;
    return outside;
}

TEST_P(KeepInside, PutsNoLabelPixelOutsideTheWindow) {
    const EdgeCase& c = std::get<0>(GetParam());
    const uint32_t extra = std::get<1>(GetParam());
    RV_KX_OBJECT_FACE face = faceAt(gl, c.left, c.top, c.width, c.height, kWhite, kEveryRow,
                                    kTemperature);
    inputFaces({face});
    // The same additional flags as the drawing below, so KEEP_INSIDE is the only difference
    // between the two.
    const FeedbackCapture before = feedback(extra, 3);
    const FeedbackCapture inside = feedback(KX_LABEL_KEEP_INSIDE | extra, 3);
    ASSERT_FALSE(inside.polygons.empty());
    EXPECT_EQ(inside.polygons.size(), before.polygons.size()) << "every glyph still drawn";
    // Checks the case itself: where the table says the labels leave the window by default, they
    // must do so, or the zero below would prove nothing.
    EXPECT_EQ(verticesOutside(before, gl.width(), gl.height()) > 0, c.outsideByDefault);
    EXPECT_EQ(verticesOutside(inside, gl.width(), gl.height()), 0);
}

// The window is 1024 x 576; the faces are 150 x 250 pixels unless said otherwise.
const EdgeCase kEdges[] = {
    {"Right", 860, 150, 150, 250, true},
    {"BoxWiderThanBothSides", 40, 150, 950, 250, true},
    {"Top", 400, -120, 150, 250, true},
    {"TopOfAShortBox", 400, -60, 150, 80, true},
    {"Bottom", 400, 420, 150, 250, true},
    {"Left", -60, 150, 150, 250, false},
    {"PastTheLeft", -300, 150, 150, 250, true},
    {"TopRight", 880, -100, 150, 250, true},
    {"BottomRight", 880, 450, 150, 250, true},
    {"BottomLeft", -80, 450, 150, 250, true},
    {"TopLeft", -80, -100, 150, 250, true},
};

INSTANTIATE_TEST_SUITE_P(
    Edges, KeepInside,
    testing::Combine(testing::ValuesIn(kEdges),
                     testing::Values(0u, KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_APART)),
    [](const auto& info) {
        // Test names must be unique within a suite, so the suffix separates the two runs of an
        // edge: Right and Right_WithEveryFlag.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) != 0 ? "_WithEveryFlag" : "");
    });

// A crowd: two lines of faces crossing in the middle of the window, each in a colour of its own,
// so that the glyphs of each label column can be told apart in feedback mode.
class Apart : public PortOnGl {
protected:
    static constexpr int kCrowd = 16;

    void SetUp() override {
        PortOnGl::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the faces would go to a port that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<RV_KX_OBJECT_FACE> faces;
        for (int i = 0; i < kCrowd; ++i) {
            const int k = i % 8;
            // The first eight tops go down from 60 to 375 and the other eight climb from 375 to 60
            // over the same lefts, so the lines cross between k = 3 (195 and 240) and k = 4 (240
            // and 195).
            const float top = i < 8 ? 60.0f + 45 * k : 375.0f - 45 * k;
            faces.push_back(faceAt(gl, 150.0f + 70 * k, top, 90, 150, colourOf(i), 0x1D));
        }
        inputFaces(faces);
    }
    // The red byte runs from 16 for the first face to 226 for the sixteenth, so it never overflows
    // into green and never is 0, the key that black polygons get.
    static uint32_t colourOf(int i) { return static_cast<uint32_t>(0x10 + 14 * i) | 0x00C08000; }

    // The extent of each object's glyphs, keyed by its red component.
    std::map<int, Box> columns(const FeedbackCapture& capture) const {
        std::map<int, Box> boxes;
        for (const FeedbackPolygon& polygon : capture.polygons) {
            // The steps of 14 between the reds are far wider than any rounding here, so no two
            // faces share a key.
            const int red = static_cast<int>(std::lround(polygon.vertices[0].r * 256));
            for (const FeedbackVertex& v : polygon.vertices)
                boxes[red].add(v.x, static_cast<float>(gl.height()) - v.y);
        }
        return boxes;
    }
    // Starting b one past a counts each pair once and never compares a box with itself.
    static int intersecting(const std::map<int, Box>& boxes) {
        int pairs = 0;
        for (auto a = boxes.begin(); a != boxes.end(); ++a)
            for (auto b = std::next(a); b != boxes.end(); ++b)
                if (a->second.intersects(b->second)) ++pairs;
        return pairs;
    }
};

TEST_F(Apart, NoTwoLabelColumnsOfACrossingCrowdIntersect) {
    const auto crowded = columns(feedback(0, 3));
    ASSERT_EQ(crowded.size(), static_cast<size_t>(kCrowd));
    // Makes sure that the crowd needs setting apart; with columns that were already free, the
    // check for 0 below would pass without any placement.
    ASSERT_GT(intersecting(crowded), 5) << "the crowd's columns do overlap as they are";
    for (uint32_t extra : {0u, KX_LABEL_PLATE | KX_LABEL_OUTLINE}) {
        const FeedbackCapture apart = feedback(KX_LABEL_APART | extra, 3);
        std::map<int, Box> placed;
        for (const auto& [red, box] : columns(apart))
            if (red != 0) placed[red] = box;  // plates and outlines are black
        // A column that was lost, or that merged with another, would lower the number of
        // intersections, so the count is checked first.
        ASSERT_EQ(placed.size(), static_cast<size_t>(kCrowd));
        EXPECT_EQ(intersecting(placed), 0) << "flags " << extra;
    }
}

TEST_F(Apart, TheObjectDrawnFirstKeepsItsPlaceAndTheResultRepeats) {
    const auto crowded = columns(feedback(0, 3));
    const auto once = columns(feedback(KX_LABEL_APART, 3));
    const auto again = columns(feedback(KX_LABEL_APART, 3));
    // Object 1 is drawn first: its key sorts before every other.
    const int first = static_cast<int>(colourOf(0) & 0xFF);
    // The first colour's red is 16, the lowest key. Its column must have exactly the extent it has
    // without any style.
    const Box a = crowded.at(first), b = once.at(first);
    EXPECT_TRUE(a.contains(b, 0) && b.contains(a, 0)) << a << " moved to " << b;
    ASSERT_EQ(once.size(), again.size());
    for (const auto& [red, box] : once) {
        const Box& repeat = again.at(red);
        // Exact equality between two draws of the same input: the placement may not depend on what
        // the draw before it left behind.
        EXPECT_TRUE(box.contains(repeat, 0) && repeat.contains(box, 0)) << red;
    }
    // Columns move along their own direction only.
    for (const auto& [red, box] : once) {
        // An unchanged left edge means the columns only moved up or down.
        EXPECT_FLOAT_EQ(box.left, crowded.at(red).left) << red;
    }
}

// Five faces on top of each other near the lower edge: set apart downward they would leave the
// window, so with KEEP_INSIDE as well they go up.
TEST_F(PortOnGl, ApartWithKeepInsideStacksColumnsUpwardAtTheLowerEdge) {
    // The lowest box ends at 454 + 120 = 574, just inside the 576 of the window, so there is
    // hardly any room below for columns pushed down.
    std::vector<RV_KX_OBJECT_FACE> faces;
    for (int i = 0; i < 5; ++i)
        faces.push_back(faceAt(gl, 300.0f + 4 * i, 430.0f + 6 * i, 90, 120, 0x00C08010 + 14 * i, 0x0D));
    inputFaces(faces);
    const FeedbackCapture apart = feedback(KX_LABEL_APART, 3);
    // Shows that APART alone does push columns out of the window here, so the zero below is the
    // work of KEEP_INSIDE.
    EXPECT_GT(verticesOutside(apart, gl.width(), gl.height()), 0);
    const FeedbackCapture both = feedback(KX_LABEL_APART | KX_LABEL_KEEP_INSIDE, 3);
    EXPECT_EQ(verticesOutside(both, gl.width(), gl.height()), 0);
    std::map<int, Box> boxes;
    for (const FeedbackPolygon& polygon : both.polygons)
        for (const FeedbackVertex& v : polygon.vertices)
            boxes[static_cast<int>(std::lround(polygon.vertices[0].r * 256))].add(
                v.x, static_cast<float>(gl.height()) - v.y);
    // The reds 16, 30, 44, 58 and 72 give five keys; fewer would mean that a column is missing
    // from the overlap check below.
    ASSERT_EQ(boxes.size(), 5u);
    for (auto a = boxes.begin(); a != boxes.end(); ++a)
        for (auto b = std::next(a); b != boxes.end(); ++b)
            EXPECT_FALSE(a->second.intersects(b->second)) << a->second << " " << b->second;
}

}  // namespace
