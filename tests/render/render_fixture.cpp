/*
 * Builds payloads with known boxes and hands them to the renderers, for tests that read the
 * recorded calls back. AnyPayload fills a record for each class, and its kind selects the one
 * passed on as an untyped pointer; drawPayload needs that same kind to restore the type.
 * RenderTest::draw adds the fixture's recorder and style, so setLine must come before the draw it
 * should affect.
 */
#include "render_fixture.h"

#include "store/intl_class.h"

const char* kindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Face: return "Face";
        case ObjectKind::Traffic: return "Traffic";
        case ObjectKind::Body: return "Body";
        case ObjectKind::Goods: return "Goods";
    }
    return "?";
}

// Starts at the corner placed() uses: boxFor(160, 120) is {176, 196, 336, 316}, the box of
// placed(120) at kScale.
BoxPx boxFor(int widthPx, int heightPx) {
    return {176.0f, 196.0f, 176.0f + widthPx, 196.0f + heightPx};
}

AnyPayload::AnyPayload(ObjectKind k, int heightPx, int widthPx)
    : kind(k),
      face(placed<RV_KX_OBJECT_FACE>(heightPx, widthPx)),
      traffic(placed<RV_KX_OBJECT_TRAFFIC>(heightPx, widthPx)),
      body(placed<RV_KX_OBJECT_BODY>(heightPx, widthPx)),
      goods(placed<RV_KX_OBJECT_GOODS>(heightPx, widthPx)) {}

void AnyPayload::setMask(uint8_t mask) {
    face.byShowMask = mask;
    traffic.byShowMask = mask;
    body.byShowMask = mask;
    goods.byShowMask = mask;
}

// Points into this object, which must outlive the pointer's use.
const void* AnyPayload::record() const {
    switch (kind) {
        case ObjectKind::Face: return &face;
        case ObjectKind::Traffic: return &traffic;
        case ObjectKind::Body: return &body;
        case ObjectKind::Goods: return &goods;
    }
    return nullptr;
}

RenderTest::~RenderTest() { EXPECT_EQ(recorder.pensAlive, 0) << "every pen made is destroyed"; }

void drawPayload(IBaseDrawer& drawer, const ObjectStyle& style, ObjectKind kind,
                 const void* payload, float sx, float sy) {
    visitIntlClass(static_cast<uint8_t>(kind), [&](auto row) {
        using Record = typename decltype(row)::PayloadRecord;
        drawIntlPayload(drawer, style, static_cast<const Record*>(payload), sx, sy);
    });
}

void RenderTest::draw(ObjectKind kind, const void* payload) {
    drawPayload(recorder, style, kind, payload);
}

void RenderTest::setLine(int type, int width) {
    style.lineType = type;
    style.lineWidth = width;
}

// Points 0 and 2 give the box, and the others must repeat their coordinates exactly. A count other
// than five fails the test and returns zeros before an index can run past the end.
RowBox rowBoxOf(const DrawCall& call) {
    EXPECT_EQ(call.points.size(), 5u);
    if (call.points.size() != 5) return {};
    const auto& p = call.points;
    EXPECT_EQ(p[1].y, p[0].y);
    EXPECT_EQ(p[2].x, p[1].x);
    EXPECT_EQ(p[3].y, p[2].y);
    EXPECT_EQ(p[3].x, p[0].x);
    EXPECT_EQ(p[4].x, p[0].x);
    EXPECT_EQ(p[4].y, p[0].y);
    return {p[0].x, p[0].y, p[2].x, p[2].y};
}
