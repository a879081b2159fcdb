#pragma once

#include "drawer/base_drawer.h"
#include "log/os_log.h"
#include "render/object_overlays.h"
#include "render/utf8_to_ansi.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// A length or coordinate of the analysis space in window pixels: every box and shape is placed
// by this one mapping (the drawer moves the window to the video rectangle).
inline float windowPixels(float analysisValue, float scale) { return analysisValue * scale; }

// What the four object classes draw differently with the shared procedure.
struct OverlayClass {
    int64_t divisor;     // box height per line-height step
    int64_t lineMin;     // a line height from 1 to lineMin - 1 becomes lineMin
    int64_t lineMax;     // and one above lineMax becomes lineMax
    size_t labelBuffer;  // label text bytes, the terminating zero included
    bool hasNameBand;    // the name colour is made only for classes with a band
};

constexpr OverlayClass kFaceOverlay{6, 20, 36, 32, true};
constexpr OverlayClass kTrafficOverlay{6, 20, 36, 32, false};
constexpr OverlayClass kBodyOverlay{15, 20, 36, 32, false};
constexpr OverlayClass kGoodsOverlay{6, 15, 27, 64, true};

// Label geometry from the box height in window pixels.
struct LabelGeometry {
    int64_t q;           // height / divisor
    int64_t labelWidth;  // 8 q, before the clamp
    int64_t lineHeight;  // L, q clamped per class
    int32_t fontSize;    // S = 3 L / 4
};

LabelGeometry labelGeometryFor(int64_t boxHeight, const OverlayClass& overlayClass);

// One object drawn by the shared procedure: colours, box, pen and label rows. The pen is made on
// construction and destroyed with the object, so it is released on every way out.
class ObjectOverlay {
public:
    ObjectOverlay(IBaseDrawer& drawer, const ObjectStyle& style, const OverlayClass& overlayClass,
                  const ObjectPlacement& placement, float sx, float sy);
    ~ObjectOverlay();
    ObjectOverlay(const ObjectOverlay&) = delete;
    ObjectOverlay& operator=(const ObjectOverlay&) = delete;

    // Rows stand L + 2 apart when spaced, L apart when packed, numbered in the order drawn.
    void spacedRow(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void packedRow(int32_t fontSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void box();

    // The name band along the top of the box; the buffer of twice the field keeps a name that
    // fills its whole field terminated.
    template <size_t FieldLength>
    void nameBand(const char (&name)[FieldLength], int32_t fontSize) {
        char buffer[2 * FieldLength] = {};
        Utf8ToAnsi(name, FieldLength, buffer, sizeof buffer);
        drawNameBand(buffer, fontSize);
    }

    int32_t fontSize() const { return geometry_.fontSize; }

    // Draws the label column held back for placement, once the class has drawn everything else.
    void finish();

private:
    // A label row waiting for its column's place; the face has the most rows.
    struct HeldRow {
        char text[64];
        float y0;
        int32_t fontSize;
    };
    static constexpr int kMaxHeldRows = 8;

    void row(int64_t step, int32_t fontSize, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));
    void drawRow(const char* text, float x0, float y0, int32_t fontSize);
    float columnLeft() const;
    int64_t pitch(int64_t step, int32_t fontSize) const;
    void drawNameBand(const char* name, int32_t fontSize);

    IBaseDrawer& drawer_;
    const OverlayClass& class_;
    __KX_COLOR objectColor_{};
    __KX_COLOR nameColor_{};
    float xl_, xr_, yt_, yb_;
    int32_t lineType_;
    int32_t lineWidth_;
    __KX_PEN* pen_ = nullptr;
    LabelGeometry geometry_{};
    int32_t rows_ = 0;
    LabelLayout* layout_ = nullptr;  // set only while the frame places its columns
    TextStyle labelText_;
    bool styledText_ = false;  // a label style is set: rows and bands switch the drawer's style
    bool rowsFollowText_ = false;
    bool styledNameBands_ = false;
    HeldRow held_[kMaxHeldRows];
    int heldCount_ = 0;
};

// The shared procedure: the entry line comes first, also for a null payload; `draw` then adds the
// class's rows, box and band in its own order, and the pen goes when the overlay does.
template <typename Record, typename Draw>
void drawObjectOverlay(const char* entryLine, IBaseDrawer& drawer, const ObjectStyle& style,
                       const OverlayClass& overlayClass, const Record* record, float sx, float sy,
                       Draw&& draw) {
    OS_OutputDebugString("%s", entryLine);
    if (record == nullptr) return;
    ObjectOverlay overlay(drawer, style, overlayClass, placementOf(*record), sx, sy);
    draw(*record, overlay);
    overlay.finish();
}
