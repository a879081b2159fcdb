#pragma once

#include "drawlist/draw_list.h"
#include "text/font_file.h"
#include "text/glyph_atlas.h"

#include <FTGL/ftgl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// A glyph quad as a font lays it out: relative to its text's baseline origin, unturned, with no
// colour; the page its texels are in. `outline`: an outline drawn apart, in the backing colour;
// `paired`: a glyph with its outline in two channels, the outline in the backing's grey.
struct LaidOutQuad {
    CKXDrawList::GlyphBox box;
    uint32_t page;
    bool outline = false;
    bool paired = false;
};

// Where a laid-out text goes: its baseline origin and rotation in OpenGL window coordinates, and
// the colour of its glyphs.
struct GlyphTarget {
    CKXDrawList* list = nullptr;
    CKXDrawList::GlyphPlacement at;
    // Records each glyph's outline (its stroked bitmap) instead of the glyph.
    bool outline = false;
    // Records each glyph with its outline in one quad over a two-channel place, the outline in
    // the grey level `outlineGrey`: for backends that mix the two channels.
    bool pairedOutline = false;
    float outlineGrey = 0.0f;
    // When set, the glyphs go here as laid out, and not into the list: a label cache keeps them,
    // and the marks of the pages they sample go to laidOutPages, each once.
    std::vector<LaidOutQuad>* laidOut = nullptr;
    std::vector<std::shared_ptr<GlyphPageMark>>* laidOutPages = nullptr;
    // The atlas's stamp of the frame being drawn: every page a glyph samples is marked used by
    // it, with no lock. 0 for no frame: the pages are then marked under the text lock as drawn.
    uint64_t frameStamp = 0;
};

// Rises each time a recording font goes or lets go of its glyphs: what was laid out with an
// older value may name glyphs or pages that are no longer the font's.
uint64_t recordingFontsGeneration();

// An FTGL font whose glyphs record quads into a draw list instead of drawing. FTGL still lays the
// text out (advances, kerning, line height), and the quads are those FTGL's texture glyphs draw,
// but their bitmaps live in the shared glyph atlas, rasterised once for every font of the same
// face and size (`face`, the font factory's key), and no OpenGL call is made: a font serves
// every port and every context. A glyph whose page the atlas dropped places its bitmap again
// when it is next drawn. One thread at a time uses a font, the one holding its font set
// (font_sets.h); the font takes the text lock itself for the atlas, and only to place a new
// bitmap. Create and delete fonts under textLock(): FreeType opens and closes faces of its one
// library under it.
// Text is any code point: FTGL's character map holds codes up to U+FFFF only, so a character
// beyond it that the face maps (an ideograph of CJK Extension B, say) is drawn, measured and
// kerned by a glyph of the font's own; one the face lacks reaches FTGL as U+FFFF, which no face
// maps, and draws the face's missing glyph. Text within U+FFFF goes to FTGL as it is.
class CKXRecordingFont : private FontFileHold, public FTFont {
public:
    // A face of the file's bytes, which the font holds as long as it lives.
    CKXRecordingFont(SharedFontFile file, uint64_t face);
    ~CKXRecordingFont() override;

    // Lays the text out and records its glyphs into the target's list.
    void record(const wchar_t* text, int length, const GlyphTarget& target);

    // FTGL's, over text of any code point. As FTGL does, the character after the last one laid
    // out (text[length], or the terminator) is read for its kerning.
    using FTFont::Advance;
    using FTFont::BBox;
    using FTFont::Render;
    FTPoint Render(const wchar_t* text, int length = -1, FTPoint position = FTPoint(),
                   FTPoint spacing = FTPoint(), int renderMode = FTGL::RENDER_ALL) override;
    float Advance(const wchar_t* text, int length = -1, FTPoint spacing = FTPoint()) override;
    FTBBox BBox(const wchar_t* text, int length = -1, FTPoint position = FTPoint(),
                FTPoint spacing = FTPoint()) override;

    // FTGL's glyph objects this font holds (one per character met, each with its place).
    size_t glyphCount() const { return glyphs_; }
    // What FTGL holds for them, as measured on this machine: each glyph object with its place
    // (448 bytes, and 40 more for the place of its outline with the glyph in two channels),
    // and a table of 256 character codes for every block of 256 that text of this font met.
    static constexpr size_t kGlyphObjectBytes = 488;
    static constexpr size_t kCharacterBlockBytes = 1024;
    size_t glyphObjectBytes() const {
        return glyphs_ * kGlyphObjectBytes + blocks_ * kCharacterBlockBytes;
    }
    // Counts the character blocks the text meets; every text laid out or measured goes through it.
    void noteText(const wchar_t* text, int length);
    // Lets go of every glyph object and bitmap; the font makes them again as text needs them.
    // Pages a frame being drawn samples stay until it ends. False when the face refused its size
    // again: the font then draws nothing.
    bool dropGlyphs();

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

private:
    struct WideText;
    // The text with every code beyond U+FFFF that has no glyph of the font's own as U+FFFF, and
    // whether any has one; false, with nothing written, when none is beyond U+FFFF.
    bool widen(const wchar_t* text, int length, WideText* wide);
    // The glyph of the font's own for a code beyond U+FFFF; null when the face lacks it or it
    // cannot be made (FTGL skips such a glyph too).
    FTGlyph* wideGlyph(wchar_t code);
    // The face's glyph index of a code, 0 for none.
    FT_UInt faceIndex(wchar_t code);
    // The kerning FTGL would add between two glyph indices of the face.
    FTPoint kerning(FT_UInt left, FT_UInt right);
    // The face FTGL made from the file: it gives it only to the glyphs it makes, so a space,
    // blank and so never rasterised, is asked for when no glyph was made yet. Null when FTGL
    // makes none.
    FT_Face ftglFace();

    uint64_t face_ = 0;
    uint32_t serial_ = 0;  // tells this font's glyphs from those other fonts of the face placed
    uint32_t owner_ = 0;
    size_t glyphs_ = 0;
    size_t blocks_ = 0;
    std::vector<bool> blocksMet_;  // by code >> 8, Unicode's 4352 blocks and one beyond
    const GlyphTarget* target_ = nullptr;
    FT_Face ftglFace_ = nullptr;  // learnt from the first glyph FTGL made
    // The glyphs of codes beyond U+FFFF, counted with FTGL's in glyphCount().
    std::unordered_map<wchar_t, std::unique_ptr<FTGlyph>> wideGlyphs_;
};
