#pragma once

#include "render/object_overlays.h"
#include "support/recording_drawer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Payloads are placed for a 1024 x 1024 window: one window pixel is 8 analysis units.
constexpr float kScale = 1024.0f / 8192.0f;
constexpr int kUnitsPerPixel = 8;

// Each kind is its class's code.
enum class ObjectKind : uint8_t {
    Face = INTL_CLASS_FACE,
    Traffic = INTL_CLASS_TRAFFIC,
    Body = INTL_CLASS_BODY,
    Goods = INTL_CLASS_GOODS
};
const char* kindName(ObjectKind kind);
inline void PrintTo(ObjectKind kind, std::ostream* out) { *out << kindName(kind); }

// A box `widthPx` x `heightPx` window pixels whose top left corner is at (176, 196).
struct BoxPx {
    float xl, yt, xr, yb;
};
BoxPx boxFor(int widthPx, int heightPx);

template <typename Record>
Record placed(int heightPx, int widthPx = 160) {
    Record record{};
    record.dwColor = 0x00FF8000;  // red 0, green 128, blue 255
    record.nHalfWidth = static_cast<int16_t>(widthPx * kUnitsPerPixel / 2);
    record.nHalfHeight = static_cast<int16_t>(heightPx * kUnitsPerPixel / 2);
    record.nCenterX = static_cast<int16_t>(176 * kUnitsPerPixel + record.nHalfWidth);
    record.nCenterY = static_cast<int16_t>(196 * kUnitsPerPixel + record.nHalfHeight);
    return record;
}

// One payload of any class, with the mask bytes its renderer reads.
struct AnyPayload {
    ObjectKind kind;
    RV_KX_OBJECT_FACE face;
    RV_KX_OBJECT_TRAFFIC traffic;
    RV_KX_OBJECT_BODY body;
    RV_KX_OBJECT_GOODS goods;

    AnyPayload(ObjectKind kind, int heightPx, int widthPx = 160);
    void setMask(uint8_t mask);
    const void* record() const;
};

// The settings of a fresh port: corner marks, line width 3, English temperatures, every class.
constexpr ObjectStyle kPortDefaults{1, 3, 0x0409, {1, 1, 1, 1}};

// Calls the renderer of the payload's class.
void drawPayload(IBaseDrawer& drawer, const ObjectStyle& style, ObjectKind kind,
                 const void* payload, float sx = kScale, float sy = kScale);
inline void drawPayload(IBaseDrawer& drawer, const ObjectStyle& style, const AnyPayload& payload,
                        float sx = kScale, float sy = kScale) {
    drawPayload(drawer, style, payload.kind, payload.record(), sx, sy);
}

// Renderers drawing into a RecordingDrawer with a fresh port's settings.
class RenderTest : public testing::Test {
protected:
    ~RenderTest() override;

    void draw(ObjectKind kind, const void* payload);
    void draw(const AnyPayload& payload) { draw(payload.kind, payload.record()); }
    void setLine(int type, int width);

    std::vector<DrawCall> strings() const { return recorder.of(DrawCall::String); }

    ObjectStyle style = kPortDefaults;
    RecordingDrawer recorder{1024, 1024};
};

struct RowBox {
    float x0, y0, x1, y1;
};
// The label outline (x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0) of a recorded DrawString.
RowBox rowBoxOf(const DrawCall& call);
