/*
 * Packs glyph bitmaps into pages of bytes under a memory limit and hands out places, each a page
 * id and a position in it. Placing a glyph reserves a rectangle on a page of its owner and copies
 * the bitmap in; adding a page may first drop the least recently used ones. Page uses and frames
 * are stamped from one clock, and a page may go only when its last use is older than the oldest
 * open frame. The maps and counters are shared, and the other methods do not take the lock that
 * lock() takes.
 */
#include "text/glyph_atlas.h"

#include "text/text_lock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// 302 gives 512, and 0 or less gives 1. The second bound stops the shift before it overflows an
// int.
int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

}  // namespace

// An owner id must not be 0, which marks a released page and a solid owner not made yet.
uint32_t CKXGlyphAtlas::newOwner() {
    const uint32_t id = nextOwner_++;
    owners_[id];
    return id;
}

// Fonts of one face share an owner, and through it the glyphs any of them rasterised. Each call
// needs its own releaseOwner.
uint32_t CKXGlyphAtlas::acquireOwner(uint64_t face) {
    auto known = ownerOfFace_.find(face);
    if (known != ownerOfFace_.end()) {
        ++owners_.at(known->second).fonts;
        return known->second;
    }
    ownerOfFace_.reserve(ownerOfFace_.size() + 1);  // may throw before the owner exists
    const uint32_t id = newOwner();
    owners_.at(id).face = face;
    ownerOfFace_.emplace(face, id);
    return id;
}

bool CKXGlyphAtlas::findGlyph(uint32_t ownerId, uint32_t index, GlyphKind kind,
                              PlacedGlyph* glyph) const {
    auto owner = owners_.find(ownerId);
    if (owner == owners_.end()) return false;
    auto kept = owner->second.glyphs.find(glyphKey(index, kind));
    if (kept == owner->second.glyphs.end()) return false;
    // A glyph on a dropped page counts as not found; one without a mark has no page to lose.
    if (kept->second.mark && kept->second.mark->lastUse() == GlyphPageMark::kDropped) return false;
    *glyph = kept->second;
    return true;
}

void CKXGlyphAtlas::keepGlyph(uint32_t ownerId, uint32_t index, GlyphKind kind,
                              const PlacedGlyph& glyph) {
    // At the limit the glyph is just not shared: a later findGlyph misses it.
    if (keptGlyphs_ >= kMaxKeptGlyphs) return;
    auto owner = owners_.find(ownerId);
    if (owner == owners_.end() || owner->second.face == 0) return;
    Page* page = nullptr;
    if (glyph.place.page != 0) {  // 0: a blank glyph
        auto found = pages_.find(glyph.place.page);
        if (found == pages_.end()) return;
        page = &found->second;
    }
    const uint64_t key = glyphKey(index, kind);
    try {
        // Reserved before the glyph is filed, so that the push_back below cannot throw. A throw
        // there would leave a filed glyph that drop() could not remove with its page.
        if (page != nullptr) page->keptGlyphs.reserve(page->keptGlyphs.size() + 1);
        if (!owner->second.glyphs.emplace(key, glyph).second) return;  // another font's first
    } catch (...) {
        return;  // not kept: the other fonts rasterise their own
    }
    if (page != nullptr) page->keptGlyphs.push_back(key);
    ++keptGlyphs_;
}

bool CKXGlyphAtlas::place(uint32_t ownerId, int width, int height, const unsigned char* bitmap,
                          int pitch, Place* place) {
    *place = Place{};
    if (width <= 0 || height <= 0) return true;  // a blank glyph: nothing to keep
    if (bitmap == nullptr || !placeAny(ownerId, width, height, 1, place)) return false;
    Page& page = pages_.at(place->page);
    copyLayer(page, *place, Layer{bitmap, pitch, width, height, 0, 0}, 0);
    // copyIfChanged compares revisions only, so every change to a page's bytes has to raise this.
    ++page.revision;
    return true;
}

// Glyph and outline share one rectangle of a two-channel page, in channels 0 and 1, so one place
// serves both.
bool CKXGlyphAtlas::placePair(uint32_t ownerId, int width, int height, const Layer& glyph,
                              const Layer& outline, Place* place) {
    *place = Place{};
    // copyLayer checks no bounds, so each layer must lie inside the rectangle here: at width 20, a
    // layer at x 4 may be 16 wide, not 17.
    const auto fits = [width, height](const Layer& layer) {
        return layer.x >= 0 && layer.y >= 0 && layer.x + layer.width <= width &&
               layer.y + layer.height <= height && (layer.bitmap != nullptr || layer.width == 0);
    };
    if (width <= 0 || height <= 0 || !fits(glyph) || !fits(outline)) return false;
    if (!placeAny(ownerId, width, height, 2, place)) return false;
    Page& page = pages_.at(place->page);
    copyLayer(page, *place, glyph, 0);
    copyLayer(page, *place, outline, 1);
    ++page.revision;
    return true;
}

bool CKXGlyphAtlas::placeAny(uint32_t ownerId, int width, int height, int channels,
                             Place* place) {
    auto owner = owners_.find(ownerId);
    if (owner == owners_.end()) return false;
    const int inner = kPageSize - 2 * kPadding;
    return width > inner || height > inner
               ? placeOwn(owner->second, ownerId, width, height, channels, place)
               : placeShared(owner->second, ownerId, width, height, channels, place);
}

void CKXGlyphAtlas::copyLayer(Page& page, const Place& place, const Layer& layer, int channel) {
    const int channels = page.channels;
    // FreeType's pitch is negative for bitmaps stored bottom row first.
    for (int row = 0; row < layer.height; ++row) {
        const unsigned char* source = layer.bitmap + static_cast<ptrdiff_t>(row) * layer.pitch;
        unsigned char* target =
            &page.bytes[(static_cast<size_t>(place.y + layer.y + row) * page.width + place.x +
                         layer.x) * channels + channel];
        if (channels == 1) {
            std::memcpy(target, source, static_cast<size_t>(layer.width));
            continue;
        }
        // Channels are interleaved: with two, the glyph's bytes go to offsets 0, 2, 4 and the
        // outline's to 1, 3, 5.
        for (int x = 0; x < layer.width; ++x) target[x * channels] = source[x];
    }
}

// Fills a page in rows, left to right, each row as high as its tallest glyph plus padding. Were
// kPadding 1, glyphs 10 and 12 wide would start at x 1 and 12. The pen never goes back, so room
// left at the end of a row stays unused.
bool CKXGlyphAtlas::placeShared(Owner& owner, uint32_t ownerId, int width, int height,
                                int channels, Place* place) {
    uint32_t& shared = channels == 1 ? owner.sharedPage : owner.sharedPairPage;
    // The lookup cannot fail, because drop() zeroes this field when the page goes.
    Page* page = shared != 0 ? &pages_.at(shared) : nullptr;
    if (page != nullptr && page->penX + width + kPadding > page->width) {
        page->penX = kPadding;
        page->penY += page->rowHeight;
        page->rowHeight = 0;
    }
    if (page == nullptr || page->penY + height + kPadding > page->height) {
        const uint32_t id = addPage(owner, ownerId, kPageSize, kPageSize, channels);
        if (id == 0) return false;
        // Set only after addPage, which may have dropped the previous shared page to make room;
        // the old page pointer must not be used past that call.
        shared = id;
        page = &pages_.at(id);
    }
    *place = {shared, page->penX, page->penY, page->width, page->height};
    page->penX += width + kPadding;
    page->rowHeight = std::max(page->rowHeight, height + kPadding);
    return true;
}

bool CKXGlyphAtlas::placeOwn(Owner& owner, uint32_t ownerId, int width, int height,
                             int channels, Place* place) {
    const int pageWidth = nextPowerOfTwo(width + 2 * kPadding);
    const int pageHeight = nextPowerOfTwo(height + 2 * kPadding);
    // A two-channel page with both sides at kMaxPageSize passes this test but fails the next.
    if (pageWidth > kMaxPageSize || pageHeight > kMaxPageSize) return false;
    // No page holds more bytes than the largest of one channel: a backend copies one at a time.
    if (static_cast<size_t>(pageWidth) * pageHeight * channels >
        static_cast<size_t>(kMaxPageSize) * kMaxPageSize)
        return false;
    const uint32_t id = addPage(owner, ownerId, pageWidth, pageHeight, channels);
    if (id == 0) return false;
    *place = {id, kPadding, kPadding, pageWidth, pageHeight};
    return true;
}

// Zero-filled, so that filtering at glyph edges only ever meets transparent texels, but for the
// solid texel at (0, 0), which no glyph's filtering reaches.
uint32_t CKXGlyphAtlas::addPage(Owner& owner, uint32_t ownerId, int width, int height,
                                int channels) {
    const size_t size = static_cast<size_t>(width) * height * channels;
    makeRoom(size);
    try {
        // Room for the id comes first, so that once the page is in pages_ nothing can throw before
        // the owner lists it and bytes_ counts it.
        owner.pages.reserve(owner.pages.size() + 1);
        Page page{ownerId, std::make_shared<GlyphPageMark>(++clock_), width, height, channels,
                  kPadding, kPadding, 0, 1,
                  std::vector<unsigned char>(size, 0), {}};
        page.bytes[0] = 255;
        const uint32_t id = nextPage_++;
        pages_.emplace(id, std::move(page));
        owner.pages.push_back(id);
        bytes_ += size;
        return id;
    } catch (...) {
        return 0;
    }
}

// Any one-channel page will do, since addPage gives each a solid texel; a small one is added only
// when none can be marked. Returns 0 when memory runs out.
uint32_t CKXGlyphAtlas::solidPage() {
    for (auto& [id, page] : pages_) {
        if (page.channels != 1) continue;
        if (!page.mark->markUsed(++clock_)) continue;
        return id;
    }
    try {
        if (solidOwner_ == 0) solidOwner_ = newOwner();
    } catch (...) {
        return 0;
    }
    // The smallest page that has the padding of any other.
    const int side = 2 * kPadding;
    auto owner = owners_.find(solidOwner_);
    return owner == owners_.end() ? 0 : addPage(owner->second, solidOwner_, side, side, 1);
}

void CKXGlyphAtlas::makeRoom(size_t room) {
    while (bytes_ + room > kMaxBytes) {
        auto victim = pages_.end();
        for (auto it = pages_.begin(); it != pages_.end(); ++it) {
            if (sampledByFrames(it->second)) continue;
            if (victim == pages_.end() ||
                it->second.mark->lastUse() < victim->second.mark->lastUse())
                victim = it;
        }
        // The limit gives way here: addPage goes on to add its page, so bytes_ can pass kMaxBytes
        // while frames are open.
        if (victim == pages_.end()) return;  // every page is in a frame being drawn
        tryDrop(victim);  // one a label cache marked just now is looked at again
    }
}

// With no frame open the answer is the largest stamp, so no page is held back for a frame.
uint64_t CKXGlyphAtlas::oldestFrame() const {
    return frames_.empty() ? UINT64_MAX : *std::min_element(frames_.begin(), frames_.end());
}

bool CKXGlyphAtlas::tryDrop(std::unordered_map<uint32_t, Page>::iterator page) {
    if (!page->second.mark->tryDrop(oldestFrame())) return false;
    drop(page);
    return true;
}

void CKXGlyphAtlas::drop(std::unordered_map<uint32_t, Page>::iterator page) {
    auto owner = owners_.find(page->second.owner);
    if (owner != owners_.end()) {
        // erase returns how many entries it removed, so the count falls only by glyphs still
        // filed.
        for (uint64_t key : page->second.keptGlyphs) keptGlyphs_ -= owner->second.glyphs.erase(key);
        std::vector<uint32_t>& pages = owner->second.pages;
        pages.erase(std::remove(pages.begin(), pages.end(), page->first), pages.end());
        if (owner->second.sharedPage == page->first) owner->second.sharedPage = 0;
        if (owner->second.sharedPairPage == page->first) owner->second.sharedPairPage = 0;
    }
    bytes_ -= page->second.bytes.size();
    pages_.erase(page);
    ++released_;
}

// Released pages some frame may still sample.
void CKXGlyphAtlas::dropReleased() {
    for (auto it = pages_.begin(); it != pages_.end();) {
        // Taken first because tryDrop may erase the element and so invalidate its iterator.
        auto next = std::next(it);
        if (it->second.owner == 0) tryDrop(it);
        it = next;
    }
}

// Later uses get higher stamps than the frame. With a page last used at 7 and a frame begun at 8,
// the page may still go; used again at 9, it stays until that frame ends.
uint64_t CKXGlyphAtlas::frameBegun() {
    frames_.push_back(clock_ + 1);  // may throw before the stamp is taken
    return ++clock_;
}

void CKXGlyphAtlas::frameEnded(uint64_t stamp) {
    auto frame = std::find(frames_.begin(), frames_.end(), stamp);
    if (frame == frames_.end()) return;
    *frame = frames_.back();
    // The last stamp has filled the gap; order is free because oldestFrame searches them all.
    frames_.pop_back();
    dropReleased();
}

bool CKXGlyphAtlas::use(uint32_t id) {
    auto page = pages_.find(id);
    if (page == pages_.end()) return false;
    page->second.mark->markUsed(++clock_);
    return true;
}

// The caller's share keeps the mark alive after the page is gone, so markUsed can still answer
// false.
std::shared_ptr<GlyphPageMark> CKXGlyphAtlas::markOf(uint32_t id) const {
    auto page = pages_.find(id);
    if (page == pages_.end()) return nullptr;
    return page->second.mark;
}

// Only ever raises the stamp: with 9 stored, a call with 7 changes nothing and returns true. A
// failed exchange reloads seen, so a drop in between ends the loop with false.
bool GlyphPageMark::markUsed(uint64_t stamp) {
    uint64_t seen = lastUse_.load(std::memory_order_acquire);
    while (seen != kDropped && seen < stamp) {
        if (lastUse_.compare_exchange_weak(seen, stamp, std::memory_order_acq_rel)) return true;
    }
    return seen != kDropped;
}

// The exchange succeeds only if the stamp is still the one tested. A racing markUsed therefore
// either lands first, and its stamp is tested again, or finds kDropped and returns false.
bool GlyphPageMark::tryDrop(uint64_t oldestFrame) {
    uint64_t seen = lastUse_.load(std::memory_order_acquire);
    while (seen < oldestFrame) {
        if (lastUse_.compare_exchange_weak(seen, kDropped, std::memory_order_acq_rel)) return true;
    }
    return false;
}

void CKXGlyphAtlas::releaseOwner(uint32_t ownerId) {
    auto owner = owners_.find(ownerId);
    if (owner == owners_.end()) return;
    if (--owner->second.fonts > 0) return;
    if (owner->second.face != 0) ownerOfFace_.erase(owner->second.face);
    keptGlyphs_ -= owner->second.glyphs.size();
    // The list is moved out and the owner erased before any page goes, so drop() finds no owner:
    // it neither edits the list being walked nor takes the glyphs off keptGlyphs_ twice.
    const std::vector<uint32_t> pages = std::move(owner->second.pages);
    owners_.erase(owner);
    for (uint32_t id : pages) {
        auto page = pages_.find(id);
        if (page == pages_.end()) continue;
        // An open frame may still sample this page; owner 0 leaves it to dropReleased when a frame
        // ends.
        if (!tryDrop(page)) page->second.owner = 0;
    }
}

bool CKXGlyphAtlas::copyIfChanged(uint32_t id, uint64_t knownRevision,
                                  std::vector<unsigned char>& bytes, int* width, int* height,
                                  int* channels, uint64_t* revision) const {
    auto page = pages_.find(id);
    // False covers both a page that is gone and one the caller already has; the outputs are then
    // untouched.
    if (page == pages_.end() || page->second.revision == knownRevision) return false;
    bytes.assign(page->second.bytes.begin(), page->second.bytes.end());
    *width = page->second.width;
    *height = page->second.height;
    *channels = page->second.channels;
    *revision = page->second.revision;
    return true;
}

// With unlock() this lets std::lock_guard hold the atlas. It is the text lock itself, so code
// holding that already holds the atlas.
void CKXGlyphAtlas::lock() const { textLock().entry(); }

void CKXGlyphAtlas::unlock() const { textLock().exit(); }

CKXGlyphAtlas& glyphAtlas() {
    static CKXGlyphAtlas atlas;
    return atlas;
}
