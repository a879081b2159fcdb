// Which renderer draws an object: its class's, when the port's flag for the class is 1.
#include "render_fixture.h"
#include "store/intl_class.h"
#include "unit/kx_data_unit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Drawn = std::vector<std::string>;
// One row of the table: the flag of classID is set to value, and drawn lists the boxes then
// expected, in drawing order.
struct FlagCase {
    const char* name;
    uint8_t classID;  // whose flag is set
    uint8_t value;
    Drawn drawn;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name << " = " << int(c.value); }

class ObjectDispatch : public RenderTest, public testing::WithParamInterface<FlagCase> {};

// Each class is given a box of its own height, so the recorded boxes name the objects drawn.
TEST_P(ObjectDispatch, EachClassHasItsOwnFlag) {
    // The heights must stay distinct: the payloads share one corner and width, so height alone
    // tells their boxes apart.
    AnyPayload face(ObjectKind::Face, 120), traffic(ObjectKind::Traffic, 140),
        body(ObjectKind::Body, 160), goods(ObjectKind::Goods, 180);
    // Two bytes take the letter and its terminating zero.
    memcpy(face.face.szName, "f", 2);
    memcpy(goods.goods.szName, "g", 2);
    for (AnyPayload* payload : {&face, &traffic, &body, &goods}) payload->setMask(0x02);  // the box
    const struct {
        uint8_t classID;
        const void* payload;
        const char* name;
    } objects[] = {{INTL_CLASS_FACE, face.record(), "face:f"},
                   {INTL_CLASS_TRAFFIC, traffic.record(), "traffic"},
                   {INTL_CLASS_BODY, body.record(), "body"},
                   {INTL_CLASS_GOODS, goods.record(), "goods:g"},
                   {99, nullptr, "class 99"}};
    // The other classes keep the fixture's default of 1, so a missing box comes from this one
    // flag.
    style.drawn[intlClassFigures(GetParam().classID).flagIndex] = GetParam().value;

    std::vector<std::pair<__KX_RECT, std::string>> boxes;
    for (const auto& object : objects) {
        RV_KX_INTL_OBJECT envelope{};
        envelope.byClassID = object.classID;
        envelope.pObject = const_cast<void*>(object.payload);
        __KX_RECT box{};
        // objectBox is not given the style, so a class switched off is listed here too.
        if (objectBox(envelope, kScale, kScale, &box)) boxes.emplace_back(box, object.name);
        drawKXIfObject(recorder, style, envelope, kScale, kScale);
    }
    Drawn drawn;
    for (const DrawCall& call : recorder.of(DrawCall::RectangleEx)) {
        // Compares byte for byte, so the renderer must arrive at exactly the rectangle objectBox
        // gave; a near miss becomes "unknown box" and fails the test.
        const auto named = std::find_if(boxes.begin(), boxes.end(), [&](const auto& box) {
            return std::memcmp(&box.first, &call.rect, sizeof call.rect) == 0;
        });
        drawn.push_back(named == boxes.end() ? "unknown box" : named->second);
    }
    EXPECT_EQ(drawn, GetParam().drawn);
}

// The first row sets the flag to the value it already has, so all four boxes appear. Body's 2
// removes its box: only 1 switches a class on, not just any nonzero value.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectDispatch,
    testing::Values(
        FlagCase{"face", INTL_CLASS_FACE, 1, {"face:f", "traffic", "body", "goods:g"}},
        FlagCase{"face", INTL_CLASS_FACE, 0, {"traffic", "body", "goods:g"}},
        FlagCase{"traffic", INTL_CLASS_TRAFFIC, 0, {"face:f", "body", "goods:g"}},
        FlagCase{"body", INTL_CLASS_BODY, 2, {"face:f", "traffic", "goods:g"}},
        FlagCase{"goods", INTL_CLASS_GOODS, 0, {"face:f", "traffic", "body"}}));

}  // namespace
