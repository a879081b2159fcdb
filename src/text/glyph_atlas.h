#pragma once

#include "drawlist/glyph_pages.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// When a page was last used, shared with the label caches (text/label_cache.h), which mark the
// pages of a cached label used without the lock. Dropping a page swaps its mark to kDropped only
// while no frame being drawn has marked it, so a mark either keeps the page through its frame or
// finds it gone: a cached quad never samples a released page.
class GlyphPageMark {
public:
    static constexpr uint64_t kDropped = UINT64_MAX;
    explicit GlyphPageMark(uint64_t stamp) : lastUse_(stamp) {}
    uint64_t lastUse() const { return lastUse_.load(std::memory_order_acquire); }
    // Raises the last use to at least `stamp`; false when the page is gone.
    bool markUsed(uint64_t stamp);
    // Takes the mark to kDropped while its last use is before `oldestFrame`; false once a frame
    // has marked it since.
    bool tryDrop(uint64_t oldestFrame);

private:
    std::atomic<uint64_t> lastUse_;
};

// Glyph bitmaps of every font, rasterised once and packed row by row into pages of alpha bytes in
// memory, shared by every port and every GL context; each context uploads the pages it samples
// into textures of its own (context_textures.h). Pages belong to an owner (one font each).
// Bound: a new page that would take the pages beyond kMaxBytes first drops the least recently
// used pages, never one used since the oldest frame still being drawn began (frameBegun), so a
// frame samples nothing released; a frame that alone needs more keeps what it uses. Pages go only
// when new glyphs need room: a steady scene over the bound keeps its glyphs and makes none. A
// released owner's pages go at once, or when the frames that may sample them end. Page ids are
// never reused, so that a context's texture of a released page is told apart from a live one.
// Every page's texel (0, 0) is opaque: plates sample it (CKXDrawList::addSolidQuad); glyphs lie
// kPadding texels from the edges and never sample it. Pages of two channels hold glyphs with
// their outlines, for backends that draw both from one quad; one-channel pages the rest.
// Every member is called under textLock(), but for GlyphPageMark's and releasedPages().
class CKXGlyphAtlas final : public CKXGlyphPages {
public:
    static constexpr int kPageSize = 256;
    static constexpr int kPadding = 2;
    // Own pages of glyphs too big for a shared one stop here: every OpenGL 3 and OpenGL ES 3
    // implementation takes textures of 2048 texels.
    static constexpr int kMaxPageSize = 2048;
    // A label column of CJK names at one size fills a few MiB; hostile text cycling through the
    // whole face at many sizes stops here, and a context's textures mirror no more than this.
    static constexpr size_t kMaxBytes = 32u << 20;

    struct Place {
        uint32_t page = 0;  // 0: no pixels, nothing to sample
        int x = 0;
        int y = 0;
        int pageWidth = 1;
        int pageHeight = 1;
    };

    // A bitmap of width x height bytes, rows `pitch` bytes apart, at (x, y) of what it is put in.
    struct Layer {
        const unsigned char* bitmap = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
    };

    uint32_t newOwner();
    // The owner of the glyphs of one face at one size (`face`, the font factory's key), shared
    // by every font made of it, one in each font set (font_sets.h): a glyph one of them placed
    // the others find (findGlyph) instead of rasterising it again. Counted: its pages go when the
    // last font of it releases it.
    uint32_t acquireOwner(uint64_t face);
    // Copies a bitmap of width x height bytes (rows `pitch` bytes apart) into a page of the owner.
    // False when no page can hold it or memory runs out.
    bool place(uint32_t owner, int width, int height, const unsigned char* bitmap, int pitch,
               Place* place);
    // A width x height place in a two-channel page of the owner: the glyph in the first channel,
    // its outline in the second, each at its own offset in the place.
    bool placePair(uint32_t owner, int width, int height, const Layer& glyph, const Layer& outline,
                   Place* place);
    // A live one-channel page, made when there is none, marked used now: for a frame's solid
    // quads that share a run with no glyph. 0 when memory runs out.
    uint32_t solidPage();
    void releaseOwner(uint32_t owner);

    // What a glyph's bitmap is: the glyph, its stroked outline, or both in two channels.
    enum class GlyphKind : uint8_t { Glyph, Outline, Pair };
    // A glyph's bitmap as a font placed it, where it lies from the glyph's origin (left column,
    // top row, y up) and its page's mark (null for a blank glyph, which has no page).
    struct PlacedGlyph {
        Place place;
        int left = 0, top = 0, width = 0, height = 0;
        std::shared_ptr<GlyphPageMark> mark;
        uint32_t font = 0;  // the serial of the font that placed it
    };
    // At most this many placed glyphs are kept for other fonts to find (about 7 MiB); beyond it
    // a font of another set rasterises its own.
    static constexpr size_t kMaxKeptGlyphs = 65536;
    // The owner's glyph of that face index and kind as some font placed it; false when none is
    // kept or its page went.
    bool findGlyph(uint32_t owner, uint32_t index, GlyphKind kind, PlacedGlyph* glyph) const;
    // Keeps a placed glyph for the owner's other fonts, until its page or the owner goes.
    void keepGlyph(uint32_t owner, uint32_t index, GlyphKind kind, const PlacedGlyph& glyph);

    // A frame that samples pages begins: pages it marks used stay until frameEnded(stamp).
    uint64_t frameBegun();
    void frameEnded(uint64_t stamp);
    // Marks the page used now; false when it is gone.
    bool use(uint32_t page);
    // The page's mark, for marking it without the lock; null when it is gone.
    std::shared_ptr<GlyphPageMark> markOf(uint32_t page) const;

    // What a backend reads of the pages (drawlist/glyph_pages.h); lock() takes textLock().
    bool alive(uint32_t page) const override { return pages_.count(page) != 0; }
    bool copyIfChanged(uint32_t page, uint64_t knownRevision, std::vector<unsigned char>& bytes,
                       int* width, int* height, int* channels,
                       uint64_t* revision) const override;
    uint64_t releasedPages() const override { return released_.load(std::memory_order_acquire); }
    void lock() const override;
    void unlock() const override;
    size_t pageCount() const { return pages_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Page {
        uint32_t owner;  // 0 once released: kept only for the frames that may sample it
        std::shared_ptr<GlyphPageMark> mark;
        int width;
        int height;
        int channels;
        int penX;
        int penY;
        int rowHeight;
        uint64_t revision;
        std::vector<unsigned char> bytes;
        std::vector<uint64_t> keptGlyphs;  // keys of the owner's kept glyphs placed here
    };
    struct Owner {
        uint64_t face = 0;  // 0: not shared
        size_t fonts = 1;   // fonts that hold it
        uint32_t sharedPage = 0;      // the shared page being filled
        uint32_t sharedPairPage = 0;  // the same, of two channels
        std::vector<uint32_t> pages;
        std::unordered_map<uint64_t, PlacedGlyph> glyphs;  // by glyphKey
    };
    static uint64_t glyphKey(uint32_t index, GlyphKind kind) {
        return static_cast<uint64_t>(index) << 2 | static_cast<uint64_t>(kind);
    }

    bool placeAny(uint32_t owner, int width, int height, int channels, Place* place);
    bool placeShared(Owner& owner, uint32_t ownerId, int width, int height, int channels,
                     Place* place);
    bool placeOwn(Owner& owner, uint32_t ownerId, int width, int height, int channels,
                  Place* place);
    uint32_t addPage(Owner& owner, uint32_t ownerId, int width, int height, int channels);
    void copyLayer(Page& page, const Place& place, const Layer& layer, int channel);
    // Drops least recently used pages no frame being drawn may sample until `room` more bytes fit.
    void makeRoom(size_t room);
    uint64_t oldestFrame() const;
    bool sampledByFrames(const Page& page) const { return page.mark->lastUse() >= oldestFrame(); }
    // Drops the page unless a frame being drawn marked it; false when it stays.
    bool tryDrop(std::unordered_map<uint32_t, Page>::iterator page);
    void drop(std::unordered_map<uint32_t, Page>::iterator page);
    void dropReleased();

    std::unordered_map<uint32_t, Page> pages_;
    std::unordered_map<uint32_t, Owner> owners_;
    std::unordered_map<uint64_t, uint32_t> ownerOfFace_;
    size_t keptGlyphs_ = 0;
    uint32_t nextPage_ = 1;
    uint32_t nextOwner_ = 1;
    uint32_t solidOwner_ = 0;  // owns a page made for solid quads alone
    std::atomic<uint64_t> released_{0};
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    std::vector<uint64_t> frames_;  // stamps of the frames being drawn; their capacity stays
};

// The process-wide atlas.
CKXGlyphAtlas& glyphAtlas();
