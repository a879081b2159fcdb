#pragma once

#include "base/zr_mutex.h"
#include "text/text_font_cache.h"

#include <cstddef>
#include <cstdint>

// The fonts text is laid out with, in a few sets of their own, each a font cache with its own
// lock: threads that lay text out at once each hold a set, so that a label seen for the first
// time waits for no other thread's layout. FreeType allows that: every font has a face of its
// own, and only opening and closing faces of its one library takes the text lock. The glyph
// bitmaps are shared (glyph_atlas.h): a glyph one set rasterised the fonts of the others find.
// A thread takes the set it had last when it is free (the primary set, unless it met others
// laying text out), another free one otherwise, and waits for its own only while every set is
// held. Which set lays a text out changes nothing of its quads.
// Bounds: the primary set as CKXTextFontCache states (32 fonts, 28 MiB of glyph objects); each
// of the kSets - 1 others at most kOtherSetFonts fonts and kOtherSetGlyphObjectBytes, about
// 6 MiB a set with its fonts: 18 MiB more while threads lay text out at once.
class CKXFontSets {
public:
    static constexpr size_t kSets = 4;
    static constexpr size_t kOtherSetFonts = 16;
    static constexpr size_t kOtherSetGlyphObjectBytes = 4u << 20;

    CKXFontSets();
    CKXFontSets(const CKXFontSets&) = delete;
    CKXFontSets& operator=(const CKXFontSets&) = delete;

    // Releases every set's fonts, each set taken in turn: when the font file changes, and for
    // tests and benchmarks that need cold fonts. Call holding no set and not the text lock.
    void clear();
    // Time threads waited for a set while all were held.
    uint64_t waitedNanoseconds() const;

private:
    friend class HeldFontSet;
    struct Set {
        Set(size_t maxFonts, size_t maxGlyphObjectBytes)
            : fonts(maxFonts, maxGlyphObjectBytes) {}
        ZR_Mutex lock;
        CKXTextFontCache fonts;
    };
    Set sets_[kSets];
};

// The process-wide sets.
CKXFontSets& fontSets();

// One set of fonts held for the holder's own use, for its lifetime. Hold it before the text
// lock, never while holding that.
class HeldFontSet {
public:
    enum class Which { AnyFree, Primary };
    explicit HeldFontSet(Which which = Which::AnyFree);
    ~HeldFontSet();
    HeldFontSet(const HeldFontSet&) = delete;
    HeldFontSet& operator=(const HeldFontSet&) = delete;

    CKXTextFontCache& fonts() const { return *fonts_; }
    CKXTextFontCache* operator->() const { return fonts_; }

private:
    ZR_Mutex* lock_ = nullptr;
    CKXTextFontCache* fonts_ = nullptr;
};
