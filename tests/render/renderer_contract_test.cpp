// What every renderer promises whatever it draws: log lines, pens, colours, bounded name reads.
#include "render_fixture.h"
#include "support/log_capture.h"

#include <cstring>
#include <ostream>

namespace {

// The texts are compared whole, newline included, so the spelling must match the log exactly; the
// goods line says Atrri although the function called is drawKXIfAttri_Goods.
const char* entryLine(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Face: return "Info | Enter drawKXIfAtrri_Face.\n";
        case ObjectKind::Traffic: return "Info | Enter drawKXIfAttri_Traffic.\n";
        case ObjectKind::Body: return "Info | Enter drawKXIfAttri_Body.\n";
        case ObjectKind::Goods: return "Info | Enter drawKXIfAtrri_Goods.\n";
    }
    return "";
}

class EveryRenderer : public RenderTest, public testing::WithParamInterface<ObjectKind> {};

// The entry line comes even for a null payload, and nothing else may follow: no second line, and
// not even a colour or a pen call.
TEST_P(EveryRenderer, NullPayloadLogsOneLineAndDrawsNothing) {
    LogCapture log;
    draw(GetParam(), nullptr);
    EXPECT_EQ(log.stop(), std::vector<std::string>{entryLine(GetParam())});
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_P(EveryRenderer, MakesSelectsAndDestroysOnePenInTheObjectColour) {
    AnyPayload payload(GetParam(), 120);
    payload.setMask(0xFF);
    payload.face.byShowMaskEx = 0x03;
    draw(payload);

    const auto& calls = recorder.calls;
    const auto colours = recorder.of(DrawCall::MakeColor);
    // Face and goods make a second colour for their band, after the object's own, so colours[0] is
    // the object colour in every class.
    const bool band = GetParam() == ObjectKind::Face || GetParam() == ObjectKind::Goods;
    ASSERT_EQ(colours.size(), band ? 2u : 1u);
    const __KX_COLOR object = {0.0f, 128 / 256.0f, 255 / 256.0f};
    EXPECT_FLOAT_EQ(colours[0].color.r, object.r);
    EXPECT_FLOAT_EQ(colours[0].color.g, object.g);
    EXPECT_FLOAT_EQ(colours[0].color.b, object.b);

    // The MakeColor calls come first, so the pen is created at index 2 for classes with a band and
    // 1 for the others; SetPen must follow at once and DestroyPen must be the very last call.
    size_t at = band ? 2 : 1;
    ASSERT_GT(calls.size(), at + 2);
    EXPECT_EQ(calls[at].kind, DrawCall::CreatePen);
    EXPECT_EQ(calls[at].width, 3);
    EXPECT_FLOAT_EQ(calls[at].color.g, object.g);
    EXPECT_EQ(calls[at + 1].kind, DrawCall::SetPen);
    EXPECT_FALSE(calls[at + 1].nullPen);
    EXPECT_FLOAT_EQ(calls[at + 1].color.b, object.b);
    EXPECT_EQ(calls.back().kind, DrawCall::DestroyPen);
    EXPECT_FALSE(calls.back().nullPen);
    EXPECT_EQ(recorder.of(DrawCall::CreatePen).size(), 1u);
    EXPECT_EQ(recorder.of(DrawCall::DestroyPen).size(), 1u);

    // Labels in the object colour; the band (blue) is the only exception.
    for (const auto& text : strings()) {
        // The band is recognised by full blue with no green. The object colour has green 0.5, so a
        // label drawn in it is never skipped.
        if (text.color.b == object.b && text.color.g == 0.0f) continue;
        EXPECT_FLOAT_EQ(text.color.g, object.g) << text.text;
    }
}

TEST_P(EveryRenderer, MaskWithoutItsBitsDrawsNothingButStillBalancesThePen) {
    AnyPayload payload(GetParam(), 120);
    // Only bits that mean nothing to the class: goods reads 1, 2 and 4, traffic and body 1, 2
    // and 3; the face reads all eight.
    const ObjectKind kind = GetParam();
    // Each mask is the complement of the bits the class reads: goods reads 0x01, 0x02 and 0x08,
    // together 0x0B, which leaves 0xF4; traffic and body read 0x07, which leaves 0xF8. The face's
    // second mask stays zero from placed().
    payload.setMask(kind == ObjectKind::Face ? 0x00 : kind == ObjectKind::Goods ? 0xF4 : 0xF8);
    draw(payload);
    EXPECT_TRUE(recorder.drawing().empty());
    EXPECT_EQ(recorder.of(DrawCall::CreatePen).size(), 1u);
    EXPECT_EQ(recorder.of(DrawCall::SetPen).size(), 1u);
    EXPECT_EQ(recorder.of(DrawCall::DestroyPen).size(), 1u);
}

// A drawer out of memory for pens: the null pen is still selected, and never destroyed.
class NoPenDrawer : public RecordingDrawer {
public:
    using RecordingDrawer::RecordingDrawer;
    __KX_PEN* CreateDrawPen(int32_t, int32_t, __KX_COLOR) override {
        calls.push_back({DrawCall::CreatePen});
        return nullptr;
    }
};

// Uses its own drawer in place of the fixture's recorder. Besides the pen calls it checks that
// drawing goes on without a pen: mask 0x03 still yields one string in every class.
TEST_P(EveryRenderer, NullPenIsSelectedAndNotDestroyed) {
    NoPenDrawer noPens(1024, 1024);
    AnyPayload payload(GetParam(), 120);
    payload.setMask(0x03);
    drawPayload(noPens, style, payload);

    const auto selected = noPens.of(DrawCall::SetPen);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0].nullPen);
    EXPECT_TRUE(noPens.of(DrawCall::DestroyPen).empty());
    EXPECT_EQ(noPens.of(DrawCall::String).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Classes, EveryRenderer,
                         testing::Values(ObjectKind::Face, ObjectKind::Traffic, ObjectKind::Body,
                                         ObjectKind::Goods),
                         [](const testing::TestParamInfo<ObjectKind>& info) {
                             return std::string(kindName(info.param));
                         });

// The lines are the complete expected log in order, so an extra message fails a case just as a
// missing one does. The name becomes part of the test's name and must be unique and free of
// spaces.
struct LogCase {
    const char* name;
    ObjectKind kind;
    uint8_t mask;
    uint8_t maskEx;
    std::vector<std::string> lines;
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class RendererLog : public RenderTest, public testing::WithParamInterface<LogCase> {};

// Both names are set for every class, but only the face and goods lines show one. Goods logs its
// name even with mask 0x00, so logging does not depend on what is drawn.
TEST_P(RendererLog, WritesTheClassLinesWhateverTheMasks) {
    const LogCase& c = GetParam();
    AnyPayload payload(c.kind, 120);
    payload.setMask(c.mask);
    payload.face.byShowMaskEx = c.maskEx;
    memcpy(payload.face.szName, "Ann", 4);
    memcpy(payload.goods.szName, "shoe", 5);
    LogCapture log;
    draw(payload);
    EXPECT_EQ(log.stop(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, RendererLog,
    testing::Values(
        LogCase{"FaceSecondMaskOnly", ObjectKind::Face, 0x00, 0xFE,
                {"Info | Enter drawKXIfAtrri_Face.\n", "mask fe = fe, name = Ann.\n"}},
        LogCase{"FaceFirstMaskOnly", ObjectKind::Face, 0xFF, 0x00,
                {"Info | Enter drawKXIfAtrri_Face.\n", "mask fe = 0, name = Ann.\n"}},
        LogCase{"Traffic", ObjectKind::Traffic, 0xFF, 0x00,
                {"Info | Enter drawKXIfAttri_Traffic.\n"}},
        LogCase{"Body", ObjectKind::Body, 0xFF, 0x00, {"Info | Enter drawKXIfAttri_Body.\n"}},
        LogCase{"GoodsNothingShown", ObjectKind::Goods, 0x00, 0x00,
                {"Info | Enter drawKXIfAtrri_Goods.\n", "goods name = shoe.\n"}},
        LogCase{"GoodsAllShown", ObjectKind::Goods, 0xFF, 0x00,
                {"Info | Enter drawKXIfAtrri_Goods.\n", "goods name = shoe.\n"}}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// The field length is written out as a number, so a change to the size of szName in either record
// shows up as a failure.
struct FullNameCase {
    ObjectKind kind;
    size_t fieldLength;
    std::string logPrefix;
};

void PrintTo(const FullNameCase& c, std::ostream* out) { *out << kindName(c.kind); }

class FullName : public RenderTest, public testing::WithParamInterface<FullNameCase> {};

// A name that fills its whole field ends there: neither the band nor the log reads the bytes that
// follow the field (filled with 'X' here).
TEST_P(FullName, WithoutZeroByteEndsAtItsField) {
    const FullNameCase& c = GetParam();
    AnyPayload payload(c.kind, 120);
    // The first mask stays zero, so the face draws its band alone; bit 0x08 does the same for
    // goods. That is why exactly one string is expected below.
    payload.face.byShowMaskEx = 0x01;
    memset(payload.face.szName, 'N', sizeof payload.face.szName);
    memset(payload.face.byRes6, 'X', sizeof payload.face.byRes6);
    payload.goods.byShowMask = 0x08;
    memset(payload.goods.szName, 'N', sizeof payload.goods.szName);
    memset(payload.goods.byRes3, 'X', sizeof payload.goods.byRes3);
    LogCapture log;
    draw(payload);

    const auto messages = log.stop();
    const std::string name(c.fieldLength, 'N');
    // The first message is the entry line and the second carries the name. Fatal, because
    // messages[1] is read next.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], c.logPrefix + name + ".\n");
    const auto texts = strings();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, name);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, FullName,
    testing::Values(FullNameCase{ObjectKind::Face, 128, "mask fe = 1, name = "},
                    FullNameCase{ObjectKind::Goods, 256, "goods name = "}),
    [](const testing::TestParamInfo<FullNameCase>& info) {
        return std::string(kindName(info.param.kind));
    });

TEST_F(RendererLog, BodyMaskIsTheByteNearTheEnd) {
    auto body = placed<RV_KX_OBJECT_BODY>(300);
    // The score's first byte sits where the other classes keep their mask; as a mask it would
    // ask for the box.
    body.fScore = 0.5f;
    // On a little-endian machine this changes only the lowest mantissa byte, so the score stays
    // about 0.500015 while its first byte reads 0xFF.
    memset(&body.fScore, 0xFF, 1);
    body.byShowMask = 0x04;
    draw(ObjectKind::Body, &body);
    const auto texts = strings();
    ASSERT_EQ(texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The label is spelled the way the renderer writes it.
    EXPECT_EQ(texts[0].text.rfind("Scroe=", 0), 0u);
    EXPECT_TRUE(recorder.of(DrawCall::RectangleEx).empty());
}

}  // namespace
