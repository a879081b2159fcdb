// Text: UTF-8 labels along a side of their outline, or stacked beside it, laid out by FTGL and
// recorded as glyph quads.
#include "drawer/linux_drawer.h"

#include "text/glyph_atlas.h"
#include "text/recording_font.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "text/text_placement.h"
#include "text/utf8_decode.h"

#include <epoxy/gl.h>

#include <FTGL/ftgl.h>

#include <algorithm>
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
    uint8_t plateAlpha;
    __KX_COLOR backing;  // of the plate and the outline
    bool pairedOutline;  // each glyph with its outline in one quad
};

// Rec. 709 luminance: dark text gets a white backing when the style asks for contrast.
__KX_COLOR backingFor(__KX_COLOR text, bool contrast) {
    const float luminance = 0.2126f * text.r + 0.7152f * text.g + 0.0722f * text.b;
    if (contrast && luminance < 0.5f) return {1.0f, 1.0f, 1.0f};
    return {0.0f, 0.0f, 0.0f};
}

GlyphTarget targetAt(const Recording& recording, float x, float y, int64_t rotation) {
    GlyphTarget target;
    target.list = recording.list;
    target.originX = x;
    target.originY = y;
    // As OpenGL builds a rotation matrix about z.
    const float radians = static_cast<float>(static_cast<double>(rotation) * kPi / 180.0);
    target.cosine = rotation == 0 ? 1.0f : std::cos(radians);
    target.sine = rotation == 0 ? 0.0f : std::sin(radians);
    target.color = recording.color;
    return target;
}

void recordPiece(void* context, const wchar_t* text, int length, float x, float y,
                 int64_t rotation) {
    auto& recording = *static_cast<Recording*>(context);
    GlyphTarget target = targetAt(recording, x, y, rotation);
    target.pairedOutline = recording.pairedOutline;
    target.outlineGrey = recording.backing.r;  // black or white
    recording.list->noteColor(recording.color);
    static_cast<CKXRecordingFont*>(recording.font)->record(text, length, target);
}

// The outline where the backend draws it apart: each glyph's stroked bitmap, in black, drawn
// before the whole text so that it never covers a neighbouring glyph. One extra quad a glyph.
void recordOutlinePiece(void* context, const wchar_t* text, int length, float x, float y,
                        int64_t rotation) {
    auto& recording = *static_cast<Recording*>(context);
    GlyphTarget target = targetAt(recording, x, y, rotation);
    target.color = recording.backing;
    target.outline = true;
    static_cast<CKXRecordingFont*>(recording.font)->record(text, length, target);
}

// The plate: the piece's advance wide, from the font's descender to its ascender, turned with
// the text. A solid quad in the glyph run, so that plates cost no run of their own.
void recordPlatePiece(void* context, const wchar_t* text, int length, float x, float y,
                      int64_t rotation) {
    auto& recording = *static_cast<Recording*>(context);
    const GlyphTarget target = targetAt(recording, x, y, rotation);
    const float width = recording.font->Advance(text, length);
    const float low = recording.font->Descender();
    const float high = recording.font->Ascender();
    const float local[4][2] = {{0, high}, {0, low}, {width, low}, {width, high}};
    const float alpha = static_cast<float>(recording.plateAlpha) / 255.0f;
    CKXDrawList::GlyphVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const float lx = local[i][0], ly = local[i][1];
        quad[i] = {target.cosine * lx - target.sine * ly + target.originX,
                   target.sine * lx + target.cosine * ly + target.originY,
                   CKXDrawList::kSolidU,
                   CKXDrawList::kSolidV,
                   recording.backing.r,
                   recording.backing.g,
                   recording.backing.b,
                   alpha};
    }
    CKXDrawList& list = *recording.list;
    if (list.solidPage() == CKXDrawList::kNoPage) {
        const uint32_t page = glyphAtlas().solidPage();
        if (page == CKXDrawList::kNoPage) return;  // out of memory: no plate
        list.setSolidPage(page);
    }
    list.setGlyphPages(&glyphAtlas());
    list.addSolidQuad(quad);
}

// The bench's literal mode: the stock font draws each piece at once, in immediate mode.
void drawPieceNow(void* context, const wchar_t* text, int length, float x, float y,
                  int64_t rotation) {
    auto& recording = *static_cast<Recording*>(context);
    glPushMatrix();
    glTranslatef(x + recording.list->originX(), y + recording.list->originY(), 0.0f);
    glRotatef(static_cast<float>(rotation), 0.0f, 0.0f, 1.0f);
    glColor3f(recording.color.r, recording.color.g, recording.color.b);
    recording.font->Render(text, length, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
    glPopMatrix();
}

}  // namespace

void CLinuxDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                              __KX_COLOR color, int32_t fontSize) {
    if (text == nullptr || points == nullptr) return;
    const int64_t pixelSize = TextPixelSize(fontSize);
    if (pixelSize <= 0 || pixelSize > INT32_MAX) return;
    try {
        const bool perCall = textFontPerCall();
        // What came before goes first, so that the order on screen stays.
        if (perCall) submitRecorded();
        // Decoded before the process-wide lock, which other ports' text waits for.
        wchar_t decoded[kMaxTextBytes + 1];
        const int32_t decodedCount = decodeTextForFont(decoded, text, kMaxTextBytes);
        const bool pairedOutline = !perCall && textStyle_.outline && drawsPairedOutlines();
        ZR_Guard guard(&textLock());
        if (!perCall) holdFramePages();
        FTFont* font = perCall ? makeTextFont(static_cast<int32_t>(pixelSize), true)
                               : textFontCache().fontFor(static_cast<int32_t>(pixelSize));
        if (font == nullptr) {
            OS_Warn(warnings(), WarningKind::FontNotOpened, LogAudience::WarningsOnly,
                    "Warn | the font \"%s\" gives no %lld-pixel face: text not drawn.\n",
                    textFontPath(), static_cast<long long>(pixelSize));
            return;
        }
        std::unique_ptr<FTFont> perCallFont(perCall ? font : nullptr);
        stTextColor = color;
        const int32_t lineHeight = static_cast<int32_t>(truncateToInt64(font->LineHeight()));
        // A caller that keeps its text off the edges itself gets it where it asked.
        const int32_t edgeWidth = textStyle_.atOutline ? INT32_MAX : nWidth;
        const int32_t edgeHeight = textStyle_.atOutline ? INT32_MAX : nHeight;
        TextPlacement placement;
        if (!placeText(points, count, lineHeight, edgeWidth, edgeHeight, &placement)) return;
        Recording recording{font, &list_, color, textStyle_.plateAlpha,
                            backingFor(color, textStyle_.contrast),
                            pairedOutline};
        if (!perCall && textStyle_.plate)
            layOut(decoded, decodedCount, placement, lineHeight, nHeight, recordPlatePiece,
                   &recording);
        if (!perCall && textStyle_.outline && !recording.pairedOutline)
            layOut(decoded, decodedCount, placement, lineHeight, nHeight, recordOutlinePiece,
                   &recording);
        layOut(decoded, decodedCount, placement, lineHeight, nHeight,
               perCall ? drawPieceNow : recordPiece, &recording);
    } catch (...) {
        // Nothing leaves the drawer; the text is simply not drawn.
    }
}

bool CLinuxDrawer::MeasureString(const char* text, int32_t fontSize, TextExtent* extent) {
    if (text == nullptr || extent == nullptr || textFontPerCall()) return false;
    const int64_t pixelSize = TextPixelSize(fontSize);
    if (pixelSize <= 0 || pixelSize > INT32_MAX) return false;
    try {
        ZR_Guard guard(&textLock());
        CKXRecordingFont* font = textFontCache().fontFor(static_cast<int32_t>(pixelSize));
        if (font == nullptr) return false;
        wchar_t decoded[kMaxTextBytes + 1];
        decodeTextForFont(decoded, text, kMaxTextBytes);
        font->noteText(decoded, -1);
        // The baseline lies one line below the side, as layOutAlongSide puts it.
        const float line = static_cast<float>(truncateToInt64(font->LineHeight()));
        const FTBBox ink = font->BBox(decoded);
        const float advance = font->Advance(decoded);
        // Glyph quads snap to whole pixels, and an outline adds one on every side.
        const float margin = 2.0f;
        extent->left = std::min(0.0f, ink.Lower().Xf()) - margin;
        extent->right = std::max(advance, ink.Upper().Xf()) + margin;
        extent->top = line - std::max(ink.Upper().Yf(), font->Ascender()) - margin;
        extent->bottom = line - std::min(ink.Lower().Yf(), font->Descender()) + margin;
        return true;
    } catch (...) {
        return false;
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
