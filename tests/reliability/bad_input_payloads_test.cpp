/*
 * Feeds the library well-formed buffers whose payloads hold extreme values, and checks the boxes
 * and texts noted by the fixture's drawer. The three parameterised tests take the same path: add
 * one record at frame and PTS 100, overwrite part of its payload, input it, draw one frame and
 * compare. Expected labels and boxes are computed here from the values written, so the formats and
 * scales below have to agree with the library's.
 */
#include "bad_input_fixture.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

// Payloads a host should never send but might: non-finite and huge measures, placements at the
// int16 extremes, names that fill their field. Stored and drawn on real GL without a fault, with
// the texts and boxes the record asks for.
namespace {

// Counts the terminating zero, so a label shows at most 31 bytes.
constexpr size_t kLabelBuffer = 32;  // faces and bodies
// Placements are in analysis units, 8192 across each axis, and boxes in pixels of the fixture's
// 320 by 240 window: 4096 becomes 160 in x and 120 in y. A change to the window size has to be
// made here too.
constexpr float kSx = 320.0f / 8192.0f;
constexpr float kSy = 240.0f / 8192.0f;

// What printf makes of the label, cut to the label buffer.
std::string label(const char* format, double a, double b = 0, double c = 0) {
    // Large enough for the longest value: FLT_MAX has 39 digits before the point, so "FUZZY=%0.3f"
    // gives 49 characters, which the last line cuts to 31.
    char text[256];
    // printf ignores arguments its format does not use, so one helper serves labels with one value
    // and with three.
    std::snprintf(text, sizeof text, format, a, b, c);
    return std::string(text).substr(0, kLabelBuffer - 1);
}

struct MeasureRow {
    std::string name;
    uint8_t classID;
    // Writes the bad value into the record's payload; the text function beside it gives the label
    // that this value must produce.
    std::function<void(HostObjects&, float)> set;
    std::function<std::string(float)> text;
};

struct Value {
    const char* name;
    float value;
};

const Value kBadValues[] = {{"NaN", NAN},      {"Inf", INFINITY},     {"MinusInf", -INFINITY},
                            {"Max", FLT_MAX}, {"MinusMax", -FLT_MAX}};

using Face = RV_KX_OBJECT_FACE;

std::vector<MeasureRow> measureRows() {
    // Takes a pointer to a member and returns a setter for that field, so a face row needs only
    // the field's name.
    const auto face = [](float Face::*field) {
        return [field](HostObjects& o, float v) { o.payload<Face>(0).*field = v; };
    };
    // The formats must equal the drawn labels character by character, case included: SCROE for
    // faces, Scroe for bodies. The three angle rows put the bad value in one place and expect 0 in
    // the other two, so they rely on the record starting with zero angles.
    return {
        {"FacePitch", INTL_CLASS_FACE, face(&Face::fPitch),
         [](float v) { return label("Y=%0.3f P=%0.3f R=%0.3f", 0, v, 0); }},
        {"FaceRoll", INTL_CLASS_FACE, face(&Face::fRoll),
         [](float v) { return label("Y=%0.3f P=%0.3f R=%0.3f", 0, 0, v); }},
        {"FaceYaw", INTL_CLASS_FACE, face(&Face::fYaw),
         [](float v) { return label("Y=%0.3f P=%0.3f R=%0.3f", v); }},
        {"FaceFuzzy", INTL_CLASS_FACE, face(&Face::fFuzzy),
         [](float v) { return label("FUZZY=%0.3f", v); }},
        {"FaceScore", INTL_CLASS_FACE, face(&Face::fScore),
         [](float v) { return label("SCROE=%0.3f", v); }},
        {"FaceTemperature", INTL_CLASS_FACE, face(&Face::fTemperature),
         [](float v) { return label("%0.1f\u00B0C", v); }},
        {"BodyScore", INTL_CLASS_BODY,
         [](HostObjects& o, float v) { o.payload<RV_KX_OBJECT_BODY>(0).fScore = v; },
         [](float v) { return label("Scroe=%0.3f", v); }},
    };
}

struct MeasureCase {
    MeasureRow row;
    Value value;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.row.name << " " << c.value.name; }

std::vector<MeasureCase> measureCases() {
    std::vector<MeasureCase> cases;
    for (const MeasureRow& row : measureRows())
        for (const Value& value : kBadValues) cases.push_back({row, value});
    return cases;
}

// Every label on: all mask bits, and the face's temperature.
void showEverything(HostObjects& objects) {
    // Sets the first record only. The default branch treats the payload as goods, so a record of a
    // class not listed here must not be passed in.
    switch (objects.envelope(0).byClassID) {
        case INTL_CLASS_FACE:
            objects.payload<Face>(0).byShowMask = 0xFF;
            objects.payload<Face>(0).byShowMaskEx = 0x03;
            break;
        case INTL_CLASS_TRAFFIC: objects.payload<RV_KX_OBJECT_TRAFFIC>(0).byShowMask = 0xFF; break;
        case INTL_CLASS_BODY: objects.payload<RV_KX_OBJECT_BODY>(0).byShowMask = 0xFF; break;
        default: objects.payload<RV_KX_OBJECT_GOODS>(0).byShowMask = 0xFF; break;
    }
}

class NonFiniteMeasure : public BadInput, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(NonFiniteMeasure, PrintsWithinItsLabel) {
    const MeasureCase& c = GetParam();
    HostObjects objects;
    // The payload's type follows from the class, so the record must exist before its masks and
    // measure can be written.
    objects.add(c.row.classID, 1, 100, 100);
    showEverything(objects);
    c.row.set(objects, c.value.value);

    ASSERT_EQ(objects.input(kPort, 100), 0);
    // The box must come out whole whatever the measure is: a bad value affects the text, not the
    // four lines.
    EXPECT_EQ(draw(100, 100).object, 4);

    // Both sides go through printf, so the platform's own spelling of nan and inf is not written
    // into the test.
    const std::string expected = c.row.text(c.value.value);
    // A search and not an exact comparison of the list, because with all the labels switched on
    // the record draws other texts too.
    EXPECT_NE(std::find(drawer->texts.begin(), drawer->texts.end(), expected),
              drawer->texts.end())
        << "no label " << expected;
    // Covers the neighbouring labels as well as the one under test. The comparison is strict
    // because the last byte of the buffer is the terminator.
    for (const std::string& text : drawer->texts) EXPECT_LT(text.size(), kLabelBuffer) << text;
}

INSTANTIATE_TEST_SUITE_P(, NonFiniteMeasure, ::testing::ValuesIn(measureCases()),
                         [](const auto& info) {
                             return info.param.row.name + info.param.value.name;
                         });

// int16 extremes in one placement field, the others those of a box in the picture.
struct PlacementCase {
    const char* kindName;
    uint8_t classID;
    const char* fieldName;
    // Also the index into the name list in placementCases and the pointer list in placeAt; the
    // three must keep the same order.
    int field;  // 0 centre x, 1 centre y, 2 half width, 3 half height, 4 all four
    int16_t value;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.kindName << " " << c.fieldName << "=" << c.value;
}

// Four classes, five fields and two extremes give 40 cases.
std::vector<PlacementCase> placementCases() {
    const std::pair<const char*, uint8_t> kinds[] = {{"Face", INTL_CLASS_FACE},
                                                     {"Traffic", INTL_CLASS_TRAFFIC},
                                                     {"Body", INTL_CLASS_BODY},
                                                     {"Goods", INTL_CLASS_GOODS}};
    const char* fields[] = {"CenterX", "CenterY", "HalfWidth", "HalfHeight", "All"};
    std::vector<PlacementCase> cases;
    for (const auto& kind : kinds)
        for (int field = 0; field < 5; ++field)
            for (int16_t value : {INT16_MIN, INT16_MAX})
                cases.push_back({kind.first, kind.second, fields[field], field, value});
    return cases;
}

template <typename Record>
__KX_RECT placeAt(Record& record, int field, int16_t value) {
    // Index 4 names no entry and stands for all of them, which the condition in the loop picks
    // out.
    int16_t* fields[] = {&record.nCenterX, &record.nCenterY, &record.nHalfWidth,
                         &record.nHalfHeight};
    for (int i = 0; i < 4; ++i)
        if (field == i || field == 4) *fields[i] = value;
    // Widened before they are combined: the sums reach twice the int16 range.
    const int32_t cx = record.nCenterX, cy = record.nCenterY;
    // With all four fields at -32768, cx - hw is 0 and cx + hw is -65536, so the x edges are 0 and
    // -2560 pixels. The box is expected as computed, neither clamped nor with its edges swapped.
    const int32_t hw = record.nHalfWidth, hh = record.nHalfHeight;
    return {static_cast<float>(cx - hw) * kSx, static_cast<float>(cy + hh) * kSy,
            static_cast<float>(cx + hw) * kSx, static_cast<float>(cy - hh) * kSy};
}

__KX_RECT placeAt(HostObjects& objects, int field, int16_t value) {
    // Picks the payload type from the class so the template can reach that record's own placement
    // fields. As in showEverything, a class not listed is taken for goods.
    switch (objects.envelope(0).byClassID) {
        case INTL_CLASS_FACE: return placeAt(objects.payload<Face>(0), field, value);
        case INTL_CLASS_TRAFFIC:
            return placeAt(objects.payload<RV_KX_OBJECT_TRAFFIC>(0), field, value);
        case INTL_CLASS_BODY: return placeAt(objects.payload<RV_KX_OBJECT_BODY>(0), field, value);
        default: return placeAt(objects.payload<RV_KX_OBJECT_GOODS>(0), field, value);
    }
}

class ExtremePlacement : public BadInput, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ExtremePlacement, DrawsTheBoxTheFieldsDescribe) {
    const PlacementCase& c = GetParam();
    HostObjects objects;
    objects.add(c.classID, 1, 100, 100);
    showEverything(objects);
    // Changes the record as well as computing the box, so it has to run before the input.
    const __KX_RECT box = placeAt(objects, c.field, c.value);

    ASSERT_EQ(objects.input(kPort, 100), 0);
    // A lone goods record makes a goods batch, the others a history.
    const StoredCounts stored = storedOn(kPort);
    // The sum is 1 whichever store took the record, so one check serves all four classes.
    EXPECT_EQ(stored.objects + stored.goodsRecords, 1u);
    draw(100, 100);

    // An assertion, because the lines below index the first box. It also rules out a second box
    // for the same record.
    ASSERT_EQ(drawer->boxes.size(), 1u);
    EXPECT_FLOAT_EQ(drawer->boxes[0].left, box.left);
    EXPECT_FLOAT_EQ(drawer->boxes[0].bottom, box.bottom);
    EXPECT_FLOAT_EQ(drawer->boxes[0].right, box.right);
    EXPECT_FLOAT_EQ(drawer->boxes[0].top, box.top);
}

INSTANTIATE_TEST_SUITE_P(, ExtremePlacement, ::testing::ValuesIn(placementCases()),
                         [](const auto& info) {
                             // The sign is spelled out as Min or Max since a test name may not
                             // contain the minus of -32768.
                             return std::string(info.param.kindName) + info.param.fieldName +
                                    (info.param.value < 0 ? "Min" : "Max");
                         });

// A name field with no zero byte ends at the end of its field: in the band and in the log.
struct NameCase {
    const char* name;
    uint8_t classID;
    std::string pattern;  // repeated to fill the whole field
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Repeats the pattern past the size and cuts it there: "abc" at size 7 grows to 9 bytes and
// becomes "abcabca". A multi-byte character can thus be split at the end. The pattern must not be
// empty, or the loop would never finish.
std::string filled(const std::string& pattern, size_t size) {
    std::string text;
    while (text.size() < size) text += pattern;
    return text.substr(0, size);
}

class FullNameField : public BadInput, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FullNameField, EndsAtTheEndOfItsField) {
    const NameCase& c = GetParam();
    HostObjects objects;
    objects.add(c.classID, 1, 100, 100);
    std::string name;
    std::string logLine;
    if (c.classID == INTL_CLASS_FACE) {
        Face& face = objects.payload<Face>(0);
        name = filled(c.pattern, sizeof face.szName);
        // Fills the field to its last byte with no terminator, so only the field's size can end
        // the name.
        std::copy(name.begin(), name.end(), face.szName);
        face.byShowMaskEx = 0x01;
        logLine = "mask fe = 1, name = " + name + ".\n";
    } else {
        RV_KX_OBJECT_GOODS& goods = objects.payload<RV_KX_OBJECT_GOODS>(0);
        name = filled(c.pattern, sizeof goods.szName);
        std::copy(name.begin(), name.end(), goods.szName);
        goods.byShowMask = 0x0A;  // box and name band
        logLine = "goods name = " + name + ".\n";
    }
    ASSERT_EQ(objects.input(kPort, 100), 0);

    // Starts before the draw because the expected line is logged while drawing.
    LogCapture log;
    EXPECT_EQ(draw(100, 100).object, 4);
    const std::vector<std::string> lines = log.stop();

    // Equal to a list of one, so nothing but the name may be drawn, and a read past the field
    // would lengthen it. Patterns such as "%s%n%d" must come back unchanged, which fails if the
    // name is ever used as a format.
    EXPECT_EQ(drawer->texts, std::vector<std::string>{name});
    EXPECT_NE(std::find(lines.begin(), lines.end(), logLine), lines.end());
}

INSTANTIATE_TEST_SUITE_P(
    , FullNameField,
    ::testing::Values(NameCase{"FaceLetters", INTL_CLASS_FACE, "A"},
                      NameCase{"FaceCutInsideACharacter", INTL_CLASS_FACE, "\xE4\xB8\xAD"},
                      NameCase{"FaceConversions", INTL_CLASS_FACE, "%s%n%d"},
                      NameCase{"GoodsLetters", INTL_CLASS_GOODS, "B"},
                      NameCase{"GoodsCutInsideACharacter", INTL_CLASS_GOODS, "\xE4\xB8\xAD"},
                      NameCase{"GoodsConversions", INTL_CLASS_GOODS, "%n%s"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
