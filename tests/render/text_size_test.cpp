// Text scale, text floor, rows that follow their text, styled name bands and contrast plates, on
// real OpenGL in feedback mode through the exported functions.
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 335;
constexpr int kHeight = 300;
constexpr uint8_t kSpacedRows = 0x01 | 0x04;  // ID and CONF: both start on the baseline
constexpr uint8_t kNoBox = 5;                        // a line type that draws no box

// One face low enough that its line height is the class's least (20, font size 15) in every
// window here.
RV_KX_OBJECT_FACE smallFace(uint32_t color, uint8_t mask, uint8_t maskEx = 0) {
    RV_KX_OBJECT_FACE face{};
    face.dwColor = color;
    face.nCenterX = 2000;
    face.nCenterY = 3000;
    face.nHalfWidth = 900;
    face.nHalfHeight = 600;
    face.byShowMask = mask;
    face.byShowMaskEx = maskEx;
    face.nID = 8080;
    face.byConfidence = 88;
    face.byQuality = 68;
    std::snprintf(face.szName, sizeof face.szName, "HOLDEN");
    return face;
}

FeedbackCapture drawFace(int width, const RV_KX_OBJECT_FACE& face, const KX_LABEL_STYLE& style) {
    GlPort port(kPort, width, kHeight, PortLook{true, false, kNoBox, std::nullopt});
    EXPECT_TRUE(port.ok()) << port.error();
    if (!port.ok()) return FeedbackCapture();
    std::vector<RV_KX_OBJECT_FACE> faces{face};
    EXPECT_EQ(portscene::input(kPort, INTL_CLASS_FACE, faces), 0);
    KX_LABEL_STYLE copy = style;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &copy, sizeof copy), 0);
    return portscene::drawInFeedback(port.gl(), kPort, 3);
}

KX_LABEL_STYLE styleOf(uint32_t flags, uint16_t scale = 0, uint16_t floor = 0) {
    return KX_LABEL_STYLE{sizeof(KX_LABEL_STYLE), flags, 255, {}, scale, floor};
}

float tallestGlyph(const FeedbackCapture& capture) {
    float tallest = 0;
    for (const FeedbackPolygon& p : capture.polygons)
        tallest = std::max(tallest, p.maxY() - p.minY());
    return tallest;
}

struct SizeCase {
    const char* name;
    int width;
    uint16_t scale, floor;
    int referenceWidth;  // a window whose own text has that pixel size, with no option
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class TextSize : public testing::TestWithParam<SizeCase> {};

// The same text at the same pixel size gives the same glyphs, whatever the window.
TEST_P(TextSize, GivesTheGlyphsOfTheWindowWhoseTextHasThatSize) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const SizeCase& c = GetParam();
    const RV_KX_OBJECT_FACE face = smallFace(0xFFFFFF, 0x01);
    const float sized = tallestGlyph(drawFace(c.width, face, styleOf(0, c.scale, c.floor)));
    const float reference = tallestGlyph(drawFace(c.referenceWidth, face, styleOf(0)));
    const float unsized = tallestGlyph(drawFace(c.width, face, styleOf(0)));
    ASSERT_GT(reference, 0.0f);
    EXPECT_EQ(sized, reference);
    EXPECT_NE(sized, unsized);
}

// Font size 15: 15 x width / 1024 pixels, then scaled and floored.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextSize,
    testing::Values(SizeCase{"DoubleScale", 400, 200, 0, 683},     // 5 -> 10 px, as 683 wide
                    SizeCase{"HalfScale", 1024, 50, 0, 512},      // 15 -> 7 px, as 512 wide
                    SizeCase{"FloorOfASmallTile", 450, 0, 11, 751},  // 6 -> 11 px, as 751
                    SizeCase{"FloorAfterScale", 450, 50, 9, 615}),   // 3 -> 9 px, as 615
    [](const auto& info) { return std::string(info.param.name); });

// The bottoms of the rows' first glyphs ("I" and "C"), one value a row, from the top down.
std::vector<float> rowBaselines(const FeedbackCapture& capture) {
    float left = 1e9f, tallest = 0;
    for (const FeedbackPolygon& p : capture.polygons) {
        left = std::min(left, p.minX());
        tallest = std::max(tallest, p.maxY() - p.minY());
    }
    // The first glyphs' side bearings differ by less than a quarter of the text's height.
    std::vector<float> bottoms;
    for (const FeedbackPolygon& p : capture.polygons)
        if (p.minX() < left + tallest / 4) bottoms.push_back(p.minY());
    std::sort(bottoms.begin(), bottoms.end(), std::greater<float>());
    std::vector<float> rows;
    for (float b : bottoms)
        if (rows.empty() || rows.back() - b > 4.0f) rows.push_back(b);
    return rows;
}

TEST(RowsFollowText, StandAtLeast1Point2TimesTheTextApartAndOnlyWithTheFlag) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const RV_KX_OBJECT_FACE face = smallFace(0xFFFFFF, kSpacedRows);
    // 15 x 1024 / 1024 x 3 = 45-pixel text: rows need 54 pixels, the established pitch is 22.
    const FeedbackCapture following =
        drawFace(1024, face, styleOf(KX_LABEL_ROWS_FOLLOW_TEXT, 300));
    const FeedbackCapture established = drawFace(1024, face, styleOf(0, 300));
    const std::vector<float> rows = rowBaselines(following);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0] - rows[1], 54.0f, 2.0f);
    // Without the flag the rows keep their 22 pixels and the scaled text overlaps.
    const FeedbackCapture unscaled = drawFace(1024, face, styleOf(0));
    const std::vector<float> kept = rowBaselines(unscaled);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NEAR(kept[0] - kept[1], 22.0f, 2.0f);
    EXPECT_LT(tallestGlyph(established) - tallestGlyph(following), 0.5f);
    const FeedbackCapture followingUnscaled =
        drawFace(1024, face, styleOf(KX_LABEL_ROWS_FOLLOW_TEXT));
    EXPECT_EQ(rowBaselines(followingUnscaled), kept) << "text that fits keeps the pitch";
}

// Plates by their colour: untextured quads of black or white behind the texts. Feedback gives
// each quad as two triangles.
struct PlateCount {
    int black = 0, white = 0;
};

PlateCount plates(const FeedbackCapture& capture) {
    PlateCount count;
    for (const FeedbackPolygon& p : capture.polygons) {
        const FeedbackVertex& v = p.vertices.front();
        if (v.r == 0 && v.g == 0 && v.b == 0) ++count.black;
        if (v.r == 1 && v.g == 1 && v.b == 1) ++count.white;
    }
    return count;
}

struct PlateCase {
    const char* name;
    uint32_t textColor;  // dwColor: byte 0 red
    uint32_t flags;
    int black, white;  // plates: one for the ID row, one for the name band when it is styled
};

void PrintTo(const PlateCase& c, std::ostream* out) { *out << c.name; }

class Plates : public testing::TestWithParam<PlateCase> {};

TEST_P(Plates, ComeBehindRowsAndStyledBandsInTheContrastingColour) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const PlateCase& c = GetParam();
    const RV_KX_OBJECT_FACE face = smallFace(c.textColor, 0x01, 0x01);
    // 1024 wide: glyphs are never black or white themselves here (blue band, coloured text).
    const PlateCount count = plates(drawFace(1024, face, styleOf(c.flags)));
    EXPECT_EQ(count.black, 2 * c.black);
    EXPECT_EQ(count.white, 2 * c.white);
}

constexpr uint32_t kLightYellow = 0x80FFFF;
constexpr uint32_t kDarkRed = 0x000060;

INSTANTIATE_TEST_SUITE_P(
    Styles, Plates,
    testing::Values(
        PlateCase{"RowsOnly", kLightYellow, KX_LABEL_PLATE, 1, 0},
        PlateCase{"NameBandsToo", kLightYellow, KX_LABEL_PLATE | KX_LABEL_NAME_BANDS, 2, 0},
        PlateCase{"ContrastBehindTheBlueBand", kLightYellow,
                  KX_LABEL_PLATE | KX_LABEL_NAME_BANDS | KX_LABEL_CONTRAST, 1, 1},
        PlateCase{"ContrastBehindDarkRows", kDarkRed, KX_LABEL_PLATE | KX_LABEL_CONTRAST, 0, 1},
        PlateCase{"ContrastWithoutPlateDrawsNone", kDarkRed, KX_LABEL_CONTRAST, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A styled band is placed like a column: kept inside the window at its right edge.
TEST(NameBands, AreKeptInsideWithTheFlag) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    RV_KX_OBJECT_FACE face = smallFace(kLightYellow, 0, 0x01);
    face.nCenterX = 8100;
    std::snprintf(face.szName, sizeof face.szName, "A LONG NAME AT THE EDGE");
    const auto rightmost = [](const FeedbackCapture& capture) {
        float right = 0;
        for (const FeedbackPolygon& p : capture.polygons) right = std::max(right, p.maxX());
        return right;
    };
    const float plain = rightmost(drawFace(640, face, styleOf(KX_LABEL_KEEP_INSIDE)));
    const float kept =
        rightmost(drawFace(640, face, styleOf(KX_LABEL_KEEP_INSIDE | KX_LABEL_NAME_BANDS)));
    EXPECT_GT(plain, 641.0f) << "an unstyled band keeps its place past the edge";
    EXPECT_LE(kept, 641.0f);
}

}  // namespace
