#pragma once

#include <cstdint>
#include <vector>

// The glyph pages that a draw list's glyph runs sample, by id, as a backend reads them when it
// uploads them into a context's textures. The text engine owns them and their bytes; the draw
// list knows only this face of them. Every read comes between lock() and unlock() (GlyphPagesHold),
// which the owner orders with its own changes to the pages.
class CKXGlyphPages {
public:
    // Grows by one with every page released: a reader that saw the same count has nothing to
    // release.
    virtual uint64_t releasedPages() const = 0;
    virtual bool alive(uint32_t page) const = 0;
    // Copies the page's bytes into `bytes` when its revision is not `knownRevision`; false when
    // the page is gone or unchanged. A page has one channel (glyph coverage) or two (a glyph's
    // coverage and its outline's, interleaved).
    virtual bool copyIfChanged(uint32_t page, uint64_t knownRevision,
                               std::vector<unsigned char>& bytes, int* width, int* height,
                               int* channels, uint64_t* revision) const = 0;
    virtual void lock() const = 0;
    virtual void unlock() const = 0;

protected:
    ~CKXGlyphPages() = default;
};

// Holds the pages' lock for its own lifetime.
class GlyphPagesHold {
public:
    explicit GlyphPagesHold(const CKXGlyphPages& pages) : pages_(pages) { pages_.lock(); }
    ~GlyphPagesHold() { pages_.unlock(); }
    GlyphPagesHold(const GlyphPagesHold&) = delete;
    GlyphPagesHold& operator=(const GlyphPagesHold&) = delete;

private:
    const CKXGlyphPages& pages_;
};
