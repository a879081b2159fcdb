#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CKXRecordingFont;
typedef struct __GLXcontextRec* GLXContext;

// Recording fonts kept across calls, one per pixel size, shared by every port and context: they
// hold no GL objects (each context uploads the glyph pages it needs, context_textures.h). At most
// kMaxFonts are kept, and their glyph bitmaps stay within kMaxGlyphBytes: beyond either, the
// least recently used fonts go, and their glyph pages with them (each context deletes its
// textures of those pages at its next draw). A font pinned by a frame still being recorded stays
// until the frame is submitted, since the frame samples its pages then: a frame's text may take
// the cache beyond both bounds, and the next font asked for after it brings it back.
// Every member is called under textLock().
class CKXTextFontCache {
public:
    static constexpr size_t kMaxFonts = 32;
    // A label column of CJK names at one size fills a few MiB; hostile text cycling through the
    // whole face at many sizes stops here, and a context's textures mirror no more than this.
    static constexpr size_t kMaxGlyphBytes = 32u << 20;

    CKXTextFontCache();
    ~CKXTextFontCache();
    CKXTextFontCache(const CKXTextFontCache&) = delete;
    CKXTextFontCache& operator=(const CKXTextFontCache&) = delete;

    // The font of this size, built on first use; null when no font can be made.
    CKXRecordingFont* fontFor(int32_t pixelSize);
    // Pins are counted: a font goes only once every pin is undone.
    void pin(CKXRecordingFont* font);
    void unpin(CKXRecordingFont* font);
    // The font file changed: every font is released now or, when a frame still pins it, as that
    // frame's last pin goes; fontFor builds from the new file.
    void retireAll();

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
        uint32_t pins;
        bool retired;  // made from a font file no longer in use
    };

    CKXRecordingFont* build(int32_t pixelSize);
    // Evicts least recently used unpinned fonts other than `keep` while there are more than
    // `fonts` or the bitmaps are over the bound; `keep` itself goes last, when it alone is over it.
    void trim(size_t fonts, int32_t keep);

    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
};

// The process-wide cache.
CKXTextFontCache& textFontCache();
