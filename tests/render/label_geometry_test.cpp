// Where the shared procedure puts boxes, label rows and name bands, read off the recording drawer.
#include "render_fixture.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

// Line settings of a fresh port: type 1, width 3.
constexpr float kDefaultWidth = 3.0f;

// One box height and the text measures it must give. The letters L, S and q in the field notes are
// those of the worked numbers at the table below.
struct HeightCase {
    ObjectKind kind;
    int heightPx;
    int lineHeight;  // L
    int fontSize;    // S
    int labelWidth;  // 8 q
    int nameFont;    // font of the name band, kNoBand for classes without one
};

// Zero and negative fonts are real expectations in the table, so the marker has to lie far from
// both.
constexpr int kNoBand = INT32_MIN;

std::ostream& operator<<(std::ostream& out, const HeightCase& c) {
    return out << kindName(c.kind) << " " << c.heightPx << "px";
}

// RenderTest is not parameterized itself, so the parameter comes in through the interface class.
class LabelGeometryByHeight : public RenderTest,
                              public testing::WithParamInterface<HeightCase> {};

TEST_P(LabelGeometryByHeight, GivesLineHeightFontAndLabelWidth) {
    const HeightCase c = GetParam();
    AnyPayload payload(c.kind, c.heightPx);
    // One label row for each class; the 0x08 bit adds the name band for goods, as byShowMaskEx
    // does for faces on the next line.
    payload.setMask(c.kind == ObjectKind::Goods ? 0x09 : 0x01);
    payload.face.byShowMaskEx = 0x01;
    draw(payload);

    const auto texts = strings();
    // The row comes first and the band second. Boxes too low for a line, with L = 0, still have to
    // send their strings.
    ASSERT_EQ(texts.size(), c.nameFont == kNoBand ? 1u : 2u);
    const BoxPx box = boxFor(160, c.heightPx);
    const RowBox row = rowBoxOf(texts[0]);
    // The row starts one pixel beyond the line width: for a right edge at 336 that is 336 + 3 + 1
    // = 340.
    EXPECT_FLOAT_EQ(row.x0, box.xr + kDefaultWidth + 1.0f);
    EXPECT_FLOAT_EQ(row.y0, box.yt);
    EXPECT_FLOAT_EQ(row.x1 - row.x0, c.labelWidth);
    EXPECT_FLOAT_EQ(row.y1 - row.y0, c.lineHeight);
    EXPECT_EQ(texts[0].fontSize, c.fontSize);
    if (c.nameFont != kNoBand) {
        EXPECT_EQ(texts[1].fontSize, c.nameFont);
    }
}

// The numbers follow q, the height divided by 6, or by 15 for bodies, without remainder. The label
// is 8 q wide. A positive q is held to 20..36 to give L, or to 15..27 for goods, and S is three
// quarters of L, truncated. A face of 300 pixels has q = 50: width 400, L = 36, S = 27. One of 5
// pixels has q = 0 and gets zeros. At -60, q = -10 passes unclamped, and -7.5 truncates to -7.
INSTANTIATE_TEST_SUITE_P(
    Classes, LabelGeometryByHeight,
    testing::Values(
        HeightCase{ObjectKind::Face, 120, 20, 15, 160, 15},
        HeightCase{ObjectKind::Face, 30, 20, 15, 40, 15},
        HeightCase{ObjectKind::Face, 300, 36, 27, 400, 27},
        HeightCase{ObjectKind::Face, 6, 20, 15, 8, 15},
        HeightCase{ObjectKind::Face, 216, 36, 27, 288, 27},
        HeightCase{ObjectKind::Face, 5, 0, 0, 0, 0},
        // A negative half height is drawn as it comes: every measure turns negative.
        HeightCase{ObjectKind::Face, -60, -10, -7, -80, -7},
        HeightCase{ObjectKind::Traffic, 120, 20, 15, 160, kNoBand},
        HeightCase{ObjectKind::Traffic, 30, 20, 15, 40, kNoBand},
        HeightCase{ObjectKind::Traffic, 300, 36, 27, 400, kNoBand},
        HeightCase{ObjectKind::Traffic, 0, 0, 0, 0, kNoBand},
        HeightCase{ObjectKind::Body, 300, 20, 15, 160, kNoBand},
        HeightCase{ObjectKind::Body, 120, 20, 15, 64, kNoBand},
        HeightCase{ObjectKind::Body, 600, 36, 27, 320, kNoBand},
        HeightCase{ObjectKind::Body, 14, 0, 0, 0, kNoBand},
        HeightCase{ObjectKind::Goods, 120, 20, 15, 160, 11},
        HeightCase{ObjectKind::Goods, 60, 15, 11, 80, 8},
        HeightCase{ObjectKind::Goods, 300, 27, 20, 400, 14},
        HeightCase{ObjectKind::Goods, 168, 27, 20, 224, 14},
        HeightCase{ObjectKind::Goods, 6, 15, 11, 8, 8}));

using FaceRows = RenderTest;

TEST_F(FaceRows, AllMasksStackSevenLabelsAndTheTemperature) {
    auto face = placed<RV_KX_OBJECT_FACE>(120);
    face.byShowMask = 0xFF;
    face.byShowMaskEx = 0x02;
    draw(ObjectKind::Face, &face);

    const std::vector<std::string> prefixes = {"ID=",  "CONF=", "QLTY=", "Y=",
                                               "FUZZY=", "SIZE=", "SCROE=", "0.0"};
    // With L = 20 the first three labels stand at their row number times 22, the later ones at
    // their row number times 20: QLTY is row 2 at 44, Y is row 3 at 60.
    const std::vector<float> offsets = {0, 22, 44, 60, 80, 100, 120, 140};
    const auto texts = strings();
    ASSERT_EQ(texts.size(), prefixes.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].text);
        EXPECT_EQ(texts[i].text.rfind(prefixes[i], 0), 0u);
        const RowBox row = rowBoxOf(texts[i]);
        // 196 is the top of the 120-pixel box.
        EXPECT_FLOAT_EQ(row.y0, 196 + offsets[i]);
        EXPECT_FLOAT_EQ(row.y1, 196 + offsets[i] + 20);
        // The temperature has twice the font size of the other rows, but its row is no taller.
        EXPECT_EQ(texts[i].fontSize, i == 7 ? 30 : 15);
    }
    // The box comes second, right after the number label.
    const auto drawn = recorder.drawing();
    // Eight strings and one box; the box comes after the first string, so the order of the calls
    // is fixed too.
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[1].kind, DrawCall::RectangleEx);
}

// The strings a pair of masks must give, in drawing order. Both lists run in parallel and need the
// same length, since the test indexes them together.
struct RowCase {
    const char* name;
    ObjectKind kind;
    uint8_t mask;
    uint8_t maskEx;
    std::vector<std::string> prefixes;
    std::vector<float> offsets;  // below the box top, for a 120-pixel box (L = 20)
};

std::ostream& operator<<(std::ostream& out, const RowCase& c) { return out << c.name; }

class RowsRenumbered : public RenderTest, public testing::WithParamInterface<RowCase> {};

TEST_P(RowsRenumbered, MaskedOffLabelsLeaveNoGap) {
    const RowCase& c = GetParam();
    AnyPayload payload(c.kind, 120);
    payload.setMask(c.mask);
    payload.face.byShowMaskEx = c.maskEx;
    // Set whatever the kind; it shows up as the "7" that the goods row expects.
    payload.goods.nID = 7;
    draw(payload);

    const auto texts = strings();
    ASSERT_EQ(texts.size(), c.prefixes.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].text);
        // rfind from position 0 tests for a prefix. The empty prefix given for name bands matches
        // whatever text they carry.
        EXPECT_EQ(texts[i].text.rfind(c.prefixes[i], 0), 0u);
        EXPECT_FLOAT_EQ(rowBoxOf(texts[i]).y0, 196 + c.offsets[i]);
    }
}

// Row numbers count drawn labels, but the spacing belongs to the label: Y as the second row stands
// at 20, where QLTY as the second row stands at 22. The name band sits 3 pixels below the box top
// and uses up no row, so the temperature after CONF and the band is still row 1, at 20.
INSTANTIATE_TEST_SUITE_P(
    Masks, RowsRenumbered,
    testing::Values(
        RowCase{"FacePoseAlone", ObjectKind::Face, 0x10, 0x00, {"Y="}, {0}},
        RowCase{"FaceSpacedThenPacked", ObjectKind::Face, 0x14, 0x00, {"CONF=", "Y="}, {0, 20}},
        RowCase{"FaceTwoSpaced", ObjectKind::Face, 0x0C, 0x00, {"CONF=", "QLTY="}, {0, 22}},
        RowCase{"FaceScoreThenTemperature", ObjectKind::Face, 0x80, 0x02, {"SCROE=", "0.0"},
                {0, 20}},
        RowCase{"FaceTemperatureAlone", ObjectKind::Face, 0x00, 0x02, {"0.0"}, {0}},
        RowCase{"FaceNameBandTakesNoRow", ObjectKind::Face, 0x04, 0x03, {"CONF=", "", "0.0"},
                {0, 3, 20}},
        RowCase{"TrafficBoth", ObjectKind::Traffic, 0x07, 0x00, {"ID=", "Type="}, {0, 22}},
        RowCase{"TrafficTypeAlone", ObjectKind::Traffic, 0x04, 0x00, {"Type="}, {0}},
        RowCase{"BodyBoth", ObjectKind::Body, 0x05, 0x00, {"ID=", "Scroe="}, {0, 22}},
        RowCase{"BodyScoreAlone", ObjectKind::Body, 0x04, 0x00, {"Scroe="}, {0}},
        RowCase{"GoodsNumberThenBand", ObjectKind::Goods, 0x0B, 0x00, {"7", ""}, {0, 3}}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A line type and width set on the port, and what they must do to the box. borderWidth is not
// looked at when boxDrawn is false.
struct LineCase {
    const char* name;
    ObjectKind kind;
    int lineType;
    int lineWidth;
    bool boxDrawn;
    int borderWidth;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class LineSettings : public RenderTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineSettings, ChooseBorderPenWidthAndLabelOffset) {
    const LineCase& c = GetParam();
    setLine(c.lineType, c.lineWidth);
    AnyPayload payload(c.kind, 120);
    // Bit 0x02 asks for the box and 0x01 for one label, so a missing box can be put down to the
    // line type.
    payload.setMask(0x03);
    draw(payload);

    const BoxPx box = boxFor(160, 120);
    const auto pens = recorder.of(DrawCall::CreatePen);
    // The pen is created even for line types that draw no box, and it takes the full line width.
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0].width, c.lineWidth);

    const auto boxes = recorder.of(DrawCall::RectangleEx);
    ASSERT_EQ(boxes.size(), c.boxDrawn ? 1u : 0u);
    if (c.boxDrawn) {
        EXPECT_EQ(boxes[0].border, c.lineType);
        // The border gets half the line width, truncated toward zero: 3 gives 1, 4 gives 2 and -3
        // gives -1.
        EXPECT_EQ(boxes[0].width, c.borderWidth);
        EXPECT_FLOAT_EQ(boxes[0].rect.left, box.xl);
        EXPECT_FLOAT_EQ(boxes[0].rect.bottom, box.yb);
        EXPECT_FLOAT_EQ(boxes[0].rect.right, box.xr);
        EXPECT_FLOAT_EQ(boxes[0].rect.top, box.yt);
    }
    // The label is drawn whatever the line type.
    const auto texts = strings();
    ASSERT_EQ(texts.size(), 1u);
    const RowBox row = rowBoxOf(texts[0]);
    // The line width enters with its sign. At -3 the label starts at xr - 2, inside the box's
    // right edge.
    EXPECT_FLOAT_EQ(row.x0, box.xr + c.lineWidth + 1);
}

// Types 0 and 1 draw a box; 2 and -1 stand for values on either side of them, which must drop the
// box and keep the label.
INSTANTIATE_TEST_SUITE_P(
    Settings, LineSettings,
    testing::Values(LineCase{"FaceFullBox", ObjectKind::Face, 0, 3, true, 1},
                    LineCase{"TrafficCorners", ObjectKind::Traffic, 1, 3, true, 1},
                    LineCase{"TrafficWidthTwo", ObjectKind::Traffic, 1, 2, true, 1},
                    LineCase{"BodyTypeTwoNoBox", ObjectKind::Body, 2, 3, false, 0},
                    LineCase{"FaceNegativeTypeNoBox", ObjectKind::Face, -1, 3, false, 0},
                    LineCase{"GoodsNegativeWidth", ObjectKind::Goods, 1, -3, true, -1},
                    LineCase{"BodyWidthFour", ObjectKind::Body, 0, 4, true, 2}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

using BoxGeometry = RenderTest;

// Sums of two int16_t values need up to 17 bits. The right edge is 32767 + 32767 = 65534, which
// would wrap to -2 in 16 bits, and the top is -32768 - 32767 = -65535, which would wrap to 1.
TEST_F(BoxGeometry, Int16ExtremesAreWidenedBeforeTheyAreCombined) {
    auto traffic = placed<RV_KX_OBJECT_TRAFFIC>(0);
    traffic.byShowMask = 0x02;
    traffic.nCenterX = 32767;
    traffic.nHalfWidth = 32767;
    traffic.nCenterY = -32768;
    traffic.nHalfHeight = 32767;
    draw(ObjectKind::Traffic, &traffic);
    auto reversed = traffic;
    // A negative half width puts the right edge left of the left one: the left is -32768 + 32768 =
    // 0 and the right -65536. The edges must come out in that order, not swapped.
    reversed.nCenterX = -32768;
    reversed.nHalfWidth = -32768;
    draw(ObjectKind::Traffic, &reversed);

    const auto boxes = recorder.of(DrawCall::RectangleEx);
    // The recorder keeps the calls of both draws, in order.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0].rect.left, 0.0f);
    EXPECT_FLOAT_EQ(boxes[0].rect.right, 65534 * kScale);
    EXPECT_FLOAT_EQ(boxes[0].rect.top, -65535 * kScale);
    EXPECT_FLOAT_EQ(boxes[0].rect.bottom, -1 * kScale);
    EXPECT_FLOAT_EQ(boxes[1].rect.left, 0.0f);
    EXPECT_FLOAT_EQ(boxes[1].rect.right, -65536 * kScale);
}

struct BandCase {
    const char* name;
    ObjectKind kind;
    int topPx;     // the box's upper edge
    int fontSize;
};

std::ostream& operator<<(std::ostream& out, const BandCase& c) { return out << c.name; }

class NameBand : public RenderTest, public testing::WithParamInterface<BandCase> {};

// Just the band's mask bit is set, so one string and no box are expected. Face and goods fields
// are both filled in, which lets one body serve either kind.
TEST_P(NameBand, RunsAlongTheTopOfTheBoxInBlue) {
    const BandCase& c = GetParam();
    AnyPayload payload(c.kind, 120);
    payload.face.byShowMaskEx = 0x01;
    payload.goods.byShowMask = 0x08;
    // Moves the centre up by the distance between the usual top, 196, and the wanted one, in
    // analysis units. It is 0 when topPx is 196.
    const int16_t shift = static_cast<int16_t>((196 - c.topPx) * kUnitsPerPixel);
    payload.face.nCenterY = static_cast<int16_t>(payload.face.nCenterY - shift);
    payload.goods.nCenterY = static_cast<int16_t>(payload.goods.nCenterY - shift);
    // Four bytes, so the terminator is copied with the name.
    memcpy(payload.face.szName, "Ann", 4);
    memcpy(payload.goods.szName, "Ann", 4);
    draw(payload);

    const auto texts = strings();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Ann");
    const RowBox band = rowBoxOf(texts[0]);
    EXPECT_FLOAT_EQ(band.x0, 176 + 3);
    EXPECT_FLOAT_EQ(band.x1, 176 + 160);
    EXPECT_FLOAT_EQ(band.y0, c.topPx + 3);
    // The lower edge is a sixteenth of the box width below the top: 160 / 16 = 10. With the upper
    // edge at 3, the band is 7 pixels high.
    EXPECT_FLOAT_EQ(band.y1, c.topPx + 160 / 16);
    EXPECT_FLOAT_EQ(texts[0].color.r, 0.0f);
    EXPECT_FLOAT_EQ(texts[0].color.g, 0.0f);
    // Colour bytes are divided by 256, so full blue is slightly less than 1.
    EXPECT_FLOAT_EQ(texts[0].color.b, 255 / 256.0f);
    EXPECT_EQ(texts[0].fontSize, c.fontSize);
    EXPECT_TRUE(recorder.of(DrawCall::RectangleEx).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, NameBand,
    testing::Values(BandCase{"Face", ObjectKind::Face, 196, 15},
                    BandCase{"Goods", ObjectKind::Goods, 196, 11},
                    // At the window's top edge the lower edge still follows the box alone.
                    BandCase{"FaceAtWindowTop", ObjectKind::Face, 0, 15},
                    BandCase{"GoodsAtWindowTop", ObjectKind::Goods, 0, 11}),
    [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

}  // namespace
