#pragma once

#include "text/glyph_atlas.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CKXRecordingFont;

// Recording fonts kept across calls, one per pixel size: one set of them (font_sets.h). They hold
// no GL objects (each context uploads the glyph pages it needs, context_textures.h). Bounds: at
// most `maxFonts` fonts, the least recently used going first; at most `maxGlyphObjectBytes` of
// FTGL's glyph objects and character tables between them (checked as a font is asked for, so
// one text's 500 characters may go beyond it until the next), the least recently used font
// letting go of its glyphs first; glyph bitmaps as the atlas bounds them (glyph_atlas.h). A
// font that goes leaves the pages a frame being drawn samples to the atlas until that frame
// ends. Every member is called by the thread holding the set; fonts are made and deleted under
// textLock().
class CKXTextFontCache {
public:
    static constexpr size_t kMaxFonts = 32;
    // About 60,000 glyph objects of CJK text (488 bytes each): nearly three label sizes of a crowd
    // whose 4096 names hold 20,480 different characters.
    static constexpr size_t kMaxGlyphObjectBytes = 28u << 20;
    static constexpr size_t kMaxGlyphBytes = CKXGlyphAtlas::kMaxBytes;

    CKXTextFontCache(size_t maxFonts, size_t maxGlyphObjectBytes);
    ~CKXTextFontCache();
    CKXTextFontCache(const CKXTextFontCache&) = delete;
    CKXTextFontCache& operator=(const CKXTextFontCache&) = delete;

    // The font of this size, built on first use; null when no font can be made.
    CKXRecordingFont* fontFor(int32_t pixelSize);

    size_t fontCount() const { return entries_.size(); }
    // FTGL glyph objects held by all fonts, and what they take.
    size_t glyphCount() const;
    size_t glyphObjectBytes() const;
    // Bytes of glyph bitmaps held for all fonts.
    size_t glyphBytes() const;
    // Releases every font: when the font file changes, and for tests and benchmarks that need a
    // cold cache. The pages of frames being drawn stay with the atlas until those frames end.
    void clear();

private:
    struct Entry {
        int32_t pixelSize;
        CKXRecordingFont* font;
        uint64_t lastUse;
    };

    CKXRecordingFont* build(int32_t pixelSize);
    // Deletes least recently used fonts other than `keep` while there are more than `fonts`.
    void trimFonts(size_t fonts, int32_t keep);
    // Drops the glyphs of least recently used fonts, `keep` last, while they take more than
    // `maxGlyphObjectBytes`. False when `keep` could not be sized again and went.
    bool trimGlyphs(CKXRecordingFont* keep);
    void erase(std::vector<Entry>::iterator entry);

    size_t maxFonts_;
    size_t maxGlyphObjectBytes_;
    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
};
