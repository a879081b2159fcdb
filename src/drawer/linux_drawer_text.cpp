// Text: UTF-8 labels along a side of their outline, or stacked beside it, laid out by FTGL and
// recorded as glyph quads.
#include "drawer/linux_drawer.h"

#include "drawer/recording_font.h"
#include "drawer/text_font_cache.h"
#include "drawer/text_font_factory.h"
#include "drawer/text_lock.h"
#include "drawer/text_placement.h"
#include "drawer/utf8_decode.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxTextBytes = 500;

// One piece of text at its baseline origin (x, y) in OpenGL window coordinates, turned by
// `rotation` degrees about it: as glTranslatef and glRotatef would place it, in float.
using PlaceText = void (*)(void* context, const wchar_t* text, int length, float x, float y,
                           int64_t rotation);

void layOutAlongSide(const wchar_t* text, const TextPlacement& placement, int32_t lineHeight,
                     int32_t windowHeight, PlaceText place, void* context) {
    // The baseline lies one line below the anchor.
    const float baseline = placement.anchorY - static_cast<float>(lineHeight);
    place(context, text, -1, placement.anchorX, static_cast<float>(windowHeight) + baseline,
          placement.rotation);
}

void layOutStacked(const wchar_t* text, int32_t count, const TextPlacement& placement,
                   int32_t lineHeight, int32_t windowHeight, PlaceText place, void* context) {
    // An anchor less than one line below the window's top edge moves the column down.
    float offset = 0.0f;
    if (placement.anchorY > static_cast<float>(-lineHeight))
        offset = placement.anchorY + static_cast<float>(lineHeight);
    const double cosine = std::cos(placement.step * kPi / 180);
    const double sine = std::sin(placement.step * kPi / 180);
    // The count includes the terminator, which is not drawn.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int64_t along = static_cast<int64_t>(i) * lineHeight;
        const float x = static_cast<float>(placement.anchorX + along * cosine + 1.0);
        float y = static_cast<float>(placement.anchorY + along * sine + 1.0);
        if (offset != 0.0f) y -= offset;
        place(context, text + i, 1, x, static_cast<float>(windowHeight) + y, placement.rotation);
    }
}

void layOut(const wchar_t* text, int32_t count, const TextPlacement& placement,
            int32_t lineHeight, int32_t windowHeight, PlaceText place, void* context) {
    if (placement.stacked)
        layOutStacked(text, count, placement, lineHeight, windowHeight, place, context);
    else
        layOutAlongSide(text, placement, lineHeight, windowHeight, place, context);
}

struct Recording {
    FTFont* font;
    CKXDrawList* list;
    __KX_COLOR color;
};

void recordPiece(void* context, const wchar_t* text, int length, float x, float y,
                 int64_t rotation) {
    auto& recording = *static_cast<Recording*>(context);
    GlyphTarget target;
    target.list = recording.list;
    target.originX = x;
    target.originY = y;
    // As OpenGL builds a rotation matrix about z.
    const float radians = static_cast<float>(static_cast<double>(rotation) * kPi / 180.0);
    target.cosine = rotation == 0 ? 1.0f : std::cos(radians);
    target.sine = rotation == 0 ? 0.0f : std::sin(radians);
    target.color = recording.color;
    recording.list->noteColor(recording.color);
    static_cast<CKXRecordingFont*>(recording.font)->record(text, length, target);
}

// The bench's literal mode: the stock font draws each piece at once, in immediate mode.
void drawPieceNow(void* context, const wchar_t* text, int length, float x, float y,
                  int64_t rotation) {
    auto& recording = *static_cast<Recording*>(context);
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glRotatef(static_cast<float>(rotation), 0.0f, 0.0f, 1.0f);
    glColor3f(recording.color.r, recording.color.g, recording.color.b);
    recording.font->Render(text, length, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
    glPopMatrix();
}

}  // namespace

void CLinuxDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                              __KX_COLOR color, int32_t fontSize) {
    if (text == nullptr || points == nullptr) return;
    // The size is given for a window 1024 pixels wide.
    const int64_t pixelSize = static_cast<int64_t>(nWidth) * fontSize / 1024;
    if (pixelSize <= 0 || pixelSize > INT32_MAX) return;
    try {
        const bool perCall = textFontPerCall();
        // What came before goes first, so that the order on screen stays.
        if (perCall) submitRecorded();
        ZR_Guard guard(&textLock());
        FTFont* font = perCall ? makeTextFont(static_cast<int32_t>(pixelSize), true)
                               : textFontCache().fontFor(static_cast<int32_t>(pixelSize));
        if (font == nullptr) return;
        std::unique_ptr<FTFont> perCallFont(perCall ? font : nullptr);
        if (!perCall) holdForFrame(static_cast<CKXRecordingFont*>(font));
        stTextColor = color;
        const int32_t lineHeight = static_cast<int32_t>(truncateToInt64(font->LineHeight()));
        TextPlacement placement;
        if (!placeText(points, count, lineHeight, nWidth, nHeight, &placement)) return;
        wchar_t decoded[kMaxTextBytes + 1];
        const int32_t decodedCount = utf8_decode(decoded, text, kMaxTextBytes);
        Recording recording{font, &list_, color};
        layOut(decoded, decodedCount, placement, lineHeight, nHeight,
               perCall ? drawPieceNow : recordPiece, &recording);
    } catch (...) {
        // Nothing leaves the drawer; the text is simply not drawn.
    }
}

FTFont* CLinuxDrawer::createFont(int32_t pixelSize, int32_t, int32_t) {
    ZR_Guard guard(&textLock());
    return makeTextFont(pixelSize, true);
}

void CLinuxDrawer::deleteFont(FTFont* font) {
    ZR_Guard guard(&textLock());
    delete font;
}
