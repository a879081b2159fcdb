#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CKXRecordingFont;
typedef struct __GLXcontextRec* GLXContext;

// Recording fonts kept across calls, one per pixel size, shared by every port and context: they
// hold no GL objects (each context uploads the glyph pages it needs, context_textures.h). At most
// kMaxFonts are kept; the least recently used goes, and its glyph pages with it. Every member is
// called under textLock().
class CKXTextFontCache {
public:
    static constexpr size_t kMaxFonts = 32;

    CKXTextFontCache();
    ~CKXTextFontCache();
    CKXTextFontCache(const CKXTextFontCache&) = delete;
    CKXTextFontCache& operator=(const CKXTextFontCache&) = delete;

    // The font of this size, built on first use; null when no font can be made.
    CKXRecordingFont* fontFor(int32_t pixelSize);

    size_t fontCount() const { return entries_.size(); }
    // Textures of the context whose glyph pages went since it last drew.
    size_t pendingReleasesFor(GLXContext context) const;
    // Bytes of glyph bitmaps held for all fonts.
    size_t glyphBytes() const;
    // Releases every font: for tests and benchmarks that need a cold cache.
    void clear();

private:
    struct Entry {
        int32_t pixelSize;
        CKXRecordingFont* font;
        uint64_t lastUse;
    };

    CKXRecordingFont* build(int32_t pixelSize);
    void evictLeastRecentlyUsed();

    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
};

// The process-wide cache.
CKXTextFontCache& textFontCache();
