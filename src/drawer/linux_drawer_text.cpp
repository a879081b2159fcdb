// Text: UTF-8 labels along a side of their outline, or stacked beside it, laid out by FTGL and
// recorded as glyph quads.
#include "drawer/linux_drawer.h"

#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/label_cache.h"
#include "text/recording_font.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "text/text_placement.h"
#include "text/utf8_decode.h"

#include <epoxy/gl.h>

#include <FTGL/ftgl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxTextBytes = 500;

// One piece of text at its baseline origin (x, y) in OpenGL window coordinates, turned by
// `rotation` degrees about it: as glTranslatef and glRotatef would place it, in float. Piece -1 is
// the whole text along its side; a stacked text's piece i is its character i.
using PlaceText = void (*)(void* context, int32_t piece, float x, float y, int64_t rotation);

void layOutAlongSide(const TextPlacement& placement, int32_t lineHeight, int32_t windowHeight,
                     PlaceText place, void* context) {
    // The baseline lies one line below the anchor.
    const float baseline = placement.anchorY - static_cast<float>(lineHeight);
    place(context, -1, placement.anchorX, static_cast<float>(windowHeight) + baseline,
          placement.rotation);
}

void layOutStacked(int32_t count, const TextPlacement& placement, int32_t lineHeight,
                   int32_t windowHeight, PlaceText place, void* context) {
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
        place(context, i, x, static_cast<float>(windowHeight) + y, placement.rotation);
    }
}

void layOut(int32_t count, const TextPlacement& placement, int32_t lineHeight,
            int32_t windowHeight, PlaceText place, void* context) {
    if (placement.stacked)
        layOutStacked(count, placement, lineHeight, windowHeight, place, context);
    else
        layOutAlongSide(placement, lineHeight, windowHeight, place, context);
}

// A label laid out again: its text, the font, and the form its pieces go into. Positions do not
// matter here: the quads are kept relative to each piece's origin.
struct Laying {
    FTFont* font;
    const wchar_t* text;
    LaidOutText* form;
    bool pairedOutline;  // each glyph laid out with its outline in one quad
    uint64_t frameStamp;  // the frame that lays it out, which holds its pages
};

int pieceIndex(int32_t piece) { return piece < 0 ? 0 : piece; }

GlyphTarget laidOutTarget(const Laying& laying, std::vector<LaidOutQuad>* quads, bool outline,
                          bool paired) {
    GlyphTarget target;
    target.outline = outline;
    target.pairedOutline = paired;
    target.laidOut = quads;
    target.laidOutPages = &laying.form->pages;
    target.frameStamp = laying.frameStamp;
    return target;
}

void recordLaidOut(Laying& laying, int32_t piece, const GlyphTarget& target) {
    const wchar_t* text = piece < 0 ? laying.text : laying.text + piece;
    static_cast<CKXRecordingFont*>(laying.font)->record(text, piece < 0 ? -1 : 1, target);
}

void layPlatePiece(void* context, int32_t piece, float, float, int64_t) {
    auto& laying = *static_cast<Laying*>(context);
    const wchar_t* text = piece < 0 ? laying.text : laying.text + piece;
    laying.form->pieces[pieceIndex(piece)].advance =
        laying.font->Advance(text, piece < 0 ? -1 : 1);
}

void layOutlinePiece(void* context, int32_t piece, float, float, int64_t) {
    auto& laying = *static_cast<Laying*>(context);
    recordLaidOut(laying, piece, laidOutTarget(laying, &laying.form->outlines, true, false));
    laying.form->pieces[pieceIndex(piece)].outlinesEnd =
        static_cast<uint32_t>(laying.form->outlines.size());
}

void layGlyphPiece(void* context, int32_t piece, float, float, int64_t) {
    auto& laying = *static_cast<Laying*>(context);
    recordLaidOut(laying, piece,
                  laidOutTarget(laying, &laying.form->glyphs, false, laying.pairedOutline));
    laying.form->pieces[pieceIndex(piece)].glyphsEnd =
        static_cast<uint32_t>(laying.form->glyphs.size());
}

// Lays the form out with the font, in the order the frame once drew them: the plates' advances,
// the outlines, the glyphs. The pages it samples are held by the frame of `frameStamp`, and
// their marks kept with it. By the thread holding the font's set.
void layOutForm(FTFont* font, const wchar_t* text, int32_t count, bool stacked, bool plate,
                bool outline, bool paired, uint64_t frameStamp, LaidOutText& form) {
    form.made = false;
    form.pieces.assign(stacked ? static_cast<size_t>(std::max(0, count - 1)) : 1, LaidOutPiece{});
    form.outlines.clear();
    form.glyphs.clear();
    form.pages.clear();
    Laying laying{font, text, &form, outline && paired, frameStamp};
    TextPlacement placement;
    placement.stacked = stacked;
    if (plate) layOut(count, placement, 0, 0, layPlatePiece, &laying);
    if (outline && !paired) layOut(count, placement, 0, 0, layOutlinePiece, &laying);
    layOut(count, placement, 0, 0, layGlyphPiece, &laying);
    form.made = true;
}

// The label's line metrics from its font; every form goes when they come from another font.
void syncLabel(CachedLabel& label, CKXRecordingFont& font, int32_t count) {
    const uint64_t generation = recordingFontsGeneration();
    if (label.fontsGeneration == generation) return;
    label = CachedLabel{};
    label.fontsGeneration = generation;
    label.lineHeight = static_cast<int32_t>(truncateToInt64(font.LineHeight()));
    label.ascender = font.Ascender();
    label.descender = font.Descender();
    label.decodedCount = count;
}

// What the glyphs, outlines and plates of a laid-out text are drawn with.
struct Replay {
    const CachedLabel* label;
    const LaidOutText* form;
    CKXDrawList* list;
    __KX_COLOR color;
    uint8_t plateAlpha;
    __KX_COLOR backing;  // of the plate and the outline
};

// Rec. 709 luminance: dark text gets a white backing when the style asks for contrast.
__KX_COLOR backingFor(__KX_COLOR text, bool contrast) {
    const float luminance = 0.2126f * text.r + 0.7152f * text.g + 0.0722f * text.b;
    if (contrast && luminance < 0.5f) return {1.0f, 1.0f, 1.0f};
    return {0.0f, 0.0f, 0.0f};
}

GlyphTarget targetAt(CKXDrawList* list, __KX_COLOR color, float x, float y, int64_t rotation) {
    GlyphTarget target;
    target.list = list;
    target.at.originX = x;
    target.at.originY = y;
    // As OpenGL builds a rotation matrix about z.
    const float radians = static_cast<float>(static_cast<double>(rotation) * kPi / 180.0);
    target.at.cosine = rotation == 0 ? 1.0f : std::cos(radians);
    target.at.sine = rotation == 0 ? 0.0f : std::sin(radians);
    target.at.color = color;
    return target;
}

// The atlas's page for solid quads, taken once a frame by the first plate.
uint32_t solidPageUnderLock() {
    ZR_Guard guard(&textLock());
    return glyphAtlas().solidPage();
}

// The quads of one piece in the order laid out. An outline drawn apart takes the backing colour;
// a glyph paired with its outline takes the backing's grey for it.
void replayQuads(const Replay& replay, const std::vector<LaidOutQuad>& quads, uint32_t first,
                 uint32_t end, float x, float y, int64_t rotation) {
    GlyphTarget target = targetAt(replay.list, replay.color, x, y, rotation);
    const float grey = replay.backing.r;  // black or white
    for (uint32_t i = first; i < end; ++i) {
        const LaidOutQuad& laid = quads[i];
        target.at.color = laid.outline ? replay.backing : replay.color;
        replay.list->addGlyphBox(laid.box, target.at, laid.page, laid.paired ? grey : 0.0f);
    }
}

void replayGlyphPiece(void* context, int32_t piece, float x, float y, int64_t rotation) {
    auto& replay = *static_cast<Replay*>(context);
    const int index = pieceIndex(piece);
    const uint32_t first = index == 0 ? 0 : replay.form->pieces[index - 1].glyphsEnd;
    replay.list->noteColor(replay.color);
    replayQuads(replay, replay.form->glyphs, first, replay.form->pieces[index].glyphsEnd, x, y,
                rotation);
}

// The outline where the backend draws it apart: each glyph's stroked bitmap, in the backing
// colour, drawn before the whole text so that it never covers a neighbouring glyph. One extra
// quad a glyph.
void replayOutlinePiece(void* context, int32_t piece, float x, float y, int64_t rotation) {
    auto& replay = *static_cast<Replay*>(context);
    const int index = pieceIndex(piece);
    const uint32_t first = index == 0 ? 0 : replay.form->pieces[index - 1].outlinesEnd;
    replayQuads(replay, replay.form->outlines, first, replay.form->pieces[index].outlinesEnd, x,
                y, rotation);
}

// The plate: the piece's advance wide, from the font's descender to its ascender, turned with
// the text. A solid quad in the glyph run, so that plates cost no run of their own.
void replayPlatePiece(void* context, int32_t piece, float x, float y, int64_t rotation) {
    auto& replay = *static_cast<Replay*>(context);
    const GlyphTarget target = targetAt(replay.list, replay.backing, x, y, rotation);
    const float width = replay.form->pieces[pieceIndex(piece)].advance;
    const float box[4] = {0.0f, replay.label->ascender, width, replay.label->descender};
    const float alpha = static_cast<float>(replay.plateAlpha) / 255.0f;
    CKXDrawList& list = *replay.list;
    if (list.solidPage() == CKXDrawList::kNoPage) {
        const uint32_t page = solidPageUnderLock();
        if (page == CKXDrawList::kNoPage) return;  // out of memory: no plate
        list.setSolidPage(page);
    }
    list.addSolidQuad(box, target.at, alpha);
}

// The bench's literal mode: the stock font draws each piece at once, in immediate mode.
struct Literal {
    FTFont* font;
    const wchar_t* text;
    CKXDrawList* list;
    __KX_COLOR color;
};

void drawPieceNow(void* context, int32_t piece, float x, float y, int64_t rotation) {
    auto& literal = *static_cast<Literal*>(context);
    glPushMatrix();
    glTranslatef(x + literal.list->originX(), y + literal.list->originY(), 0.0f);
    glRotatef(static_cast<float>(rotation), 0.0f, 0.0f, 1.0f);
    glColor3f(literal.color.r, literal.color.g, literal.color.b);
    const wchar_t* text = piece < 0 ? literal.text : literal.text + piece;
    literal.font->Render(text, piece < 0 ? -1 : 1, FTPoint(0, 0, 0), FTPoint(0, 0, 0),
                         FTGL::RENDER_ALL);
    glPopMatrix();
}

}  // namespace

void CLinuxDrawer::warnNoFace(int64_t pixelSize) {
    OS_Warn(warnings(), WarningKind::FontNotOpened, LogAudience::WarningsOnly,
            "Warn | the font \"%s\" gives no %lld-pixel face: text not drawn.\n", textFontPath(),
            static_cast<long long>(pixelSize));
}

// A label drawn before, in this form and on pages still there, takes no lock: its quads come
// from the port's label cache. Otherwise a font of a set this thread holds lays it out into the
// cache; the text lock is taken only to place a glyph's bitmap the atlas does not have yet.
void CLinuxDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                              __KX_COLOR color, int32_t fontSize) {
    if (text == nullptr || points == nullptr) return;
    const int64_t pixelSize = TextPixelSize(fontSize);
    if (pixelSize <= 0 || pixelSize > INT32_MAX) return;
    try {
        if (textFontPerCall()) {
            drawStringPerCall(text, points, count, color, static_cast<int32_t>(pixelSize));
            return;
        }
        const int32_t size = static_cast<int32_t>(pixelSize);
        // A caller that keeps its text off the edges itself gets it where it asked.
        const int32_t edgeWidth = textStyle_.atOutline ? INT32_MAX : nWidth;
        const int32_t edgeHeight = textStyle_.atOutline ? INT32_MAX : nHeight;
        CachedLabel* label = labels_.find(text, size);
        // Placed once for a label drawn before; the line height moves the anchor but never
        // changes the mode, so a new label is placed again only if its height is another.
        const int32_t placedHeight = label != nullptr ? label->lineHeight : 0;
        TextPlacement placement;
        bool placed = placeText(points, count, placedHeight, edgeWidth, edgeHeight, &placement);
        const bool stacked = placed && placement.stacked;
        const bool paired = textStyle_.outline && drawsPairedOutlines();
        const int formIndex =
            CachedLabel::formOf(stacked, textStyle_.plate, textStyle_.outline, paired);
        const LaidOutText* form = label != nullptr ? &label->forms[formIndex] : nullptr;
        if (form == nullptr || !form->made || !holdFramePagesUnlocked() ||
            !form->holdPages(framePages_)) {
            label = layOutLabel(text, size, stacked, paired);
            if (label == nullptr) return;
            form = &label->forms[formIndex];
            labels_.trim();  // only a label laid out changes what the cache holds
            if (placed && label->lineHeight != placedHeight)
                placed = placeText(points, count, label->lineHeight, edgeWidth, edgeHeight,
                                   &placement);
        }
        stTextColor = color;
        if (placed) {
            list_.setGlyphPages(&glyphAtlas());
            Replay replay{label, form, &list_, color, textStyle_.plateAlpha,
                          backingFor(color, textStyle_.contrast)};
            if (textStyle_.plate)
                layOut(label->decodedCount, placement, label->lineHeight, nHeight,
                       replayPlatePiece, &replay);
            if (textStyle_.outline && !paired)
                layOut(label->decodedCount, placement, label->lineHeight, nHeight,
                       replayOutlinePiece, &replay);
            layOut(label->decodedCount, placement, label->lineHeight, nHeight, replayGlyphPiece,
                   &replay);
        }
    } catch (...) {
        // Nothing leaves the drawer; the text is simply not drawn.
    }
}

bool CLinuxDrawer::holdFramePagesUnlocked() {
    if (framePages_ != 0) return true;
    ZR_Guard guard(&textLock());
    holdFramePages();
    return true;
}

// The label of the text in the form the style and the mode ask for, laid out now by the font of
// its size; null, with a warning, when there is no font.
CachedLabel* CLinuxDrawer::layOutLabel(const char* text, int32_t pixelSize, bool stacked,
                                       bool paired) {
    // Decoded before the process-wide lock, which other ports' text waits for.
    wchar_t decoded[kMaxTextBytes + 1];
    const int32_t decodedCount = decodeTextForFont(decoded, text, kMaxTextBytes);
    CachedLabel* label = labels_.find(text, pixelSize);
    if (label == nullptr) label = labels_.add(text, pixelSize);
    holdFramePagesUnlocked();
    // A set of fonts of this thread's own: no other thread's layout is waited for.
    HeldFontSet fonts;
    CKXRecordingFont* font = fonts->fontFor(pixelSize);
    if (font == nullptr) {
        warnNoFace(pixelSize);
        return nullptr;
    }
    syncLabel(*label, *font, decodedCount);
    const bool plate = textStyle_.plate, outline = textStyle_.outline;
    LaidOutText& form = label->forms[CachedLabel::formOf(stacked, plate, outline, paired)];
    layOutForm(font, decoded, decodedCount, stacked, plate, outline, paired, framePages_, form);
    return label;
}

// The bench's literal mode: a stock font made for the call lays out and draws at once.
void CLinuxDrawer::drawStringPerCall(const char* text, const __KXPOINT* points, int32_t count,
                                     __KX_COLOR color, int32_t pixelSize) {
    // What came before goes first, so that the order on screen stays.
    submitRecorded();
    wchar_t decoded[kMaxTextBytes + 1];
    const int32_t decodedCount = decodeTextForFont(decoded, text, kMaxTextBytes);
    ZR_Guard guard(&textLock());
    std::unique_ptr<FTFont> font(makeTextFont(pixelSize, true));
    if (!font) {
        warnNoFace(pixelSize);
        return;
    }
    stTextColor = color;
    const int32_t lineHeight = static_cast<int32_t>(truncateToInt64(font->LineHeight()));
    const int32_t edgeWidth = textStyle_.atOutline ? INT32_MAX : nWidth;
    const int32_t edgeHeight = textStyle_.atOutline ? INT32_MAX : nHeight;
    TextPlacement placement;
    if (!placeText(points, count, lineHeight, edgeWidth, edgeHeight, &placement)) return;
    Literal literal{font.get(), decoded, &list_, color};
    layOut(decodedCount, placement, lineHeight, nHeight, drawPieceNow, &literal);
}

bool CLinuxDrawer::MeasureString(const char* text, int32_t fontSize, TextExtent* extent) {
    if (text == nullptr || extent == nullptr || textFontPerCall()) return false;
    const int64_t pixelSize = TextPixelSize(fontSize);
    if (pixelSize <= 0 || pixelSize > INT32_MAX) return false;
    try {
        const int32_t size = static_cast<int32_t>(pixelSize);
        CachedLabel* label = labels_.find(text, size);
        if (label == nullptr || !label->measured) {
            label = measureLabel(text, size);
            if (label == nullptr) return false;
            labels_.trim();
        }
        *extent = label->extent;
        return true;
    } catch (...) {
        return false;
    }
}

CachedLabel* CLinuxDrawer::measureLabel(const char* text, int32_t pixelSize) {
    wchar_t decoded[kMaxTextBytes + 1];
    const int32_t decodedCount = decodeTextForFont(decoded, text, kMaxTextBytes);
    CachedLabel* label = labels_.find(text, pixelSize);
    if (label == nullptr) label = labels_.add(text, pixelSize);
    HeldFontSet fonts;
    CKXRecordingFont* font = fonts->fontFor(pixelSize);
    if (font == nullptr) return nullptr;
    syncLabel(*label, *font, decodedCount);
    font->noteText(decoded, -1);
    // The baseline lies one line below the side, as layOutAlongSide puts it.
    const float line = static_cast<float>(truncateToInt64(font->LineHeight()));
    const FTBBox ink = font->BBox(decoded);
    const float advance = font->Advance(decoded);
    // Glyph quads snap to whole pixels, and an outline adds one on every side.
    const float margin = 2.0f;
    label->extent.left = std::min(0.0f, ink.Lower().Xf()) - margin;
    label->extent.right = std::max(advance, ink.Upper().Xf()) + margin;
    label->extent.top = line - std::max(ink.Upper().Yf(), font->Ascender()) - margin;
    label->extent.bottom = line - std::min(ink.Lower().Yf(), font->Descender()) + margin;
    label->measured = true;
    return label;
}

FTFont* CLinuxDrawer::createFont(int32_t pixelSize, int32_t, int32_t) {
    ZR_Guard guard(&textLock());
    return makeTextFont(pixelSize, true);
}

void CLinuxDrawer::deleteFont(FTFont* font) {
    ZR_Guard guard(&textLock());
    delete font;
}
