// Which renderer draws an object: its class's, when the port's flag for the class is 1.
#include "render_fixture.h"
#include "support/drawn_objects.h"
#include "support/log_capture.h"

#include <cstring>

namespace {

using Drawn = std::vector<std::string>;
using Flag = uint8_t ObjectStyle::ClassFlags::*;

struct FlagCase {
    const char* name;
    Flag flag;
    uint8_t value;
    Drawn drawn;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name << " = " << int(c.value); }

class ObjectDispatch : public RenderTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(ObjectDispatch, EachClassHasItsOwnFlag) {
    AnyPayload face(ObjectKind::Face, 120), traffic(ObjectKind::Traffic, 120),
        body(ObjectKind::Body, 120), goods(ObjectKind::Goods, 120);
    memcpy(face.face.szName, "f", 2);
    memcpy(goods.goods.szName, "g", 2);
    const std::pair<uint8_t, const void*> objects[] = {{INTL_CLASS_FACE, face.record()},
                                                       {INTL_CLASS_TRAFFIC, traffic.record()},
                                                       {INTL_CLASS_BODY, body.record()},
                                                       {INTL_CLASS_GOODS, goods.record()},
                                                       {99, nullptr}};
    style.drawn.*GetParam().flag = GetParam().value;

    LogCapture log;
    for (const auto& [classID, payload] : objects) {
        RV_KX_INTL_OBJECT envelope{};
        envelope.byClassID = classID;
        envelope.pObject = const_cast<void*>(payload);
        drawKXIfObject(recorder, style, envelope, kScale, kScale);
    }
    EXPECT_EQ(drawnObjects(log.stop()), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObjectDispatch,
    testing::Values(
        FlagCase{
            "face", &ObjectStyle::ClassFlags::face, 1, {"face:f", "traffic", "body", "goods:g"}},
        FlagCase{"face", &ObjectStyle::ClassFlags::face, 0, {"traffic", "body", "goods:g"}},
        FlagCase{"traffic", &ObjectStyle::ClassFlags::traffic, 0, {"face:f", "body", "goods:g"}},
        FlagCase{"body", &ObjectStyle::ClassFlags::body, 2, {"face:f", "traffic", "goods:g"}},
        FlagCase{"goods", &ObjectStyle::ClassFlags::goods, 0, {"face:f", "traffic", "body"}}));

}  // namespace
