// The texts of the label rows, including values that do not fit their buffers.
#include "render_fixture.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>

namespace {

// The mask has a single bit set, so that one row is drawn and its text can be compared alone. fill
// puts the value under test into the payload.
struct TextCase {
    const char* name;
    ObjectKind kind;
    uint8_t mask;
    std::function<void(AnyPayload&)> fill;
    std::string expected;
};

// Names the case in googletest's output, where the parameter would otherwise appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class LabelText : public RenderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(LabelText, IsFormattedIntoItsBuffer) {
    const TextCase& c = GetParam();
    AnyPayload payload(c.kind, 120);
    payload.setMask(c.mask);
    // Runs before the drawing, since the text is formatted from the payload at that moment.
    c.fill(payload);
    draw(payload);
    const auto texts = strings();
    // Stops the test here when no text was drawn, because the next line reads the first element.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.expected);
}

// Builds expected texts with the same snprintf that the platform provides, so long digit strings
// need not be written out. The longest, -FLT_MAX with three decimals, has 44 characters and fits
// in 128 bytes.
std::string printed(const char* format, double value) {
    char text[128];
    snprintf(text, sizeof text, format, value);
    return text;
}

// Has 39 digits before the decimal point, so a prefix such as "Y=" and the digits alone already
// exceed 31 characters, and the cut falls among the digits.
const float kHuge = FLT_MAX;

INSTANTIATE_TEST_SUITE_P(
    Rows, LabelText,
    testing::Values(
        TextCase{"TrafficIdAllBits", ObjectKind::Traffic, 0x01,
                 [](AnyPayload& p) { p.traffic.nID = 0xFFFFFFFFu; }, "ID=4294967295"},
        TextCase{"TrafficType", ObjectKind::Traffic, 0x04,
                 [](AnyPayload& p) { p.traffic.byType = 200; }, "Type=200"},
        TextCase{"BodyIdAllBits", ObjectKind::Body, 0x01,
                 [](AnyPayload& p) { p.body.nID = 0xFFFFFFFFu; }, "ID=4294967295"},
        TextCase{"BodyScore", ObjectKind::Body, 0x04,
                 [](AnyPayload& p) { p.body.fScore = 0.5f; }, "Scroe=0.500"},
        TextCase{"FaceIdAllBits", ObjectKind::Face, 0x01,
                 [](AnyPayload& p) { p.face.nID = 0xFFFFFFFFu; }, "ID=4294967295"},
        TextCase{"FaceConfidence", ObjectKind::Face, 0x04,
                 [](AnyPayload& p) { p.face.byConfidence = 255; }, "CONF=255"},
        TextCase{"FaceQuality", ObjectKind::Face, 0x08,
                 [](AnyPayload& p) { p.face.byQuality = 87; }, "QLTY=87"},
        TextCase{"FacePoseYawPitchRoll", ObjectKind::Face, 0x10,
                 [](AnyPayload& p) {
                     // Three different values, so that a swapped order shows. All are exact in
                     // binary and print without rounding at three decimals.
                     p.face.fYaw = 1.5f;
                     p.face.fPitch = -2.25f;
                     p.face.fRoll = 0.125f;
                 },
                 "Y=1.500 P=-2.250 R=0.125"},
        TextCase{"FaceFuzzy", ObjectKind::Face, 0x20,
                 [](AnyPayload& p) { p.face.fFuzzy = 0.25f; }, "FUZZY=0.250"},
        TextCase{"FaceSizeNegative", ObjectKind::Face, 0x40,
                 [](AnyPayload& p) { p.face.nSize = -1; }, "SIZE=-1"},
        TextCase{"FaceScore", ObjectKind::Face, 0x80,
                 [](AnyPayload& p) { p.face.fScore = 0.875f; }, "SCROE=0.875"},
        TextCase{"GoodsNegative", ObjectKind::Goods, 0x01,
                 [](AnyPayload& p) { p.goods.nID = -1; }, "-1"},
        TextCase{"GoodsNumberAlone", ObjectKind::Goods, 0x01,
                 [](AnyPayload& p) { p.goods.nID = 42; }, "42"},
        TextCase{"GoodsLowest", ObjectKind::Goods, 0x01,
                 [](AnyPayload& p) { p.goods.nID = INT32_MIN; }, "-2147483648"},
        // Values that are not numbers still format into the buffer.
        TextCase{"FaceFuzzyNan", ObjectKind::Face, 0x20,
                 [](AnyPayload& p) { p.face.fFuzzy = NAN; }, "FUZZY=nan"},
        TextCase{"BodyScoreMinusInfinity", ObjectKind::Body, 0x04,
                 [](AnyPayload& p) { p.body.fScore = -INFINITY; }, "Scroe=-inf"},
        // Too long for 31 bytes: cut, never written past the buffer.
        TextCase{"FacePoseHugeIsCut", ObjectKind::Face, 0x10,
                 [](AnyPayload& p) { p.face.fYaw = kHuge; },
                 ("Y=" + printed("%0.3f", kHuge)).substr(0, 31)},
        TextCase{"BodyScoreHugeIsCut", ObjectKind::Body, 0x04,
                 [](AnyPayload& p) { p.body.fScore = -kHuge; },
                 ("Scroe=" + printed("%0.3f", -kHuge)).substr(0, 31)}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// langID decides the sign: 0x0804 gives the single character U+2103, while 0x0409 and 0 give
// U+00B0 followed by C. Both forms take three bytes in UTF-8.
struct TemperatureCase {
    const char* name;
    uint16_t langID;
    float temperature;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TemperatureCase& c) { return out << c.name; }

class Temperature : public RenderTest, public testing::WithParamInterface<TemperatureCase> {};

TEST_P(Temperature, CarriesAUtf8DegreeSign) {
    const TemperatureCase& c = GetParam();
    // Belongs to the style and not to the face, and has to be set before the drawing.
    style.langID = c.langID;
    auto face = placed<RV_KX_OBJECT_FACE>(120);
    // The temperature row is asked for in the second mask; in the first one this bit stands for
    // the box.
    face.byShowMaskEx = 0x02;
    face.fTemperature = c.temperature;
    draw(ObjectKind::Face, &face);
    const auto texts = strings();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.expected);
    // size() counts bytes, not characters, which is what the buffer's limit is about.
    EXPECT_LE(texts[0].text.size(), 31u);
}

// These print as 27 and 28 digits and ".0": the signs no longer fit whole into 31 bytes.
const float kWide = 1e26f;
// The nearest float lies just below 1e28, hence 28 digits. With ".0" that is 30 bytes and leaves
// one, too few for any part of a sign. kWide takes 29 and leaves two: enough for U+00B0 without
// its C, but not for U+2103.
const float kWider = 1e28f;

// Besides the two signs, the cases cover rounding to one decimal (37.26 becomes 37.3), values that
// are not numbers, and cuts before, inside and after the degree sign.
INSTANTIATE_TEST_SUITE_P(
    Languages, Temperature,
    testing::Values(
        TemperatureCase{"ChinesePrc", 0x0804, 36.5f, "36.5\u2103"},
        TemperatureCase{"EnglishUs", 0x0409, 36.5f, "36.5\u00B0C"},
        TemperatureCase{"Zero", 0, 36.5f, "36.5\u00B0C"},
        TemperatureCase{"OneDecimal", 0x0409, 37.26f, "37.3\u00B0C"},
        TemperatureCase{"Negative", 0x0804, -4.0f, "-4.0\u2103"},
        TemperatureCase{"Nan", 0x0409, NAN, "nan\u00B0C"},
        // A cut never leaves half a character behind.
        TemperatureCase{"ChineseCutAfterTwoBytes", 0x0804, kWide, printed("%0.1f", kWide)},
        TemperatureCase{"ChineseCutAfterOneByte", 0x0804, kWider, printed("%0.1f", kWider)},
        TemperatureCase{"EnglishCutKeepsDegree", 0x0409, kWide,
                        printed("%0.1f", kWide) + "\u00B0"},
        TemperatureCase{"EnglishCutInDegree", 0x0409, kWider, printed("%0.1f", kWider)},
        TemperatureCase{"HugeIsCut", 0x0409, kHuge, printed("%0.1f", kHuge).substr(0, 31)}),
    [](const testing::TestParamInfo<TemperatureCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
