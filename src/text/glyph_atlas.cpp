#include "text/glyph_atlas.h"

#include "text/text_lock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

}  // namespace

uint32_t CKXGlyphAtlas::newOwner() {
    const uint32_t id = nextOwner_++;
    owners_[id];
    return id;
}

bool CKXGlyphAtlas::place(uint32_t ownerId, int width, int height, const unsigned char* bitmap,
                          int pitch, Place* place) {
    *place = Place{};
    if (width <= 0 || height <= 0) return true;  // a blank glyph: nothing to keep
    auto owner = owners_.find(ownerId);
    if (owner == owners_.end() || bitmap == nullptr) return false;
    const int inner = kPageSize - 2 * kPadding;
    const bool placed = width > inner || height > inner
                            ? placeOwn(owner->second, ownerId, width, height, place)
                            : placeShared(owner->second, ownerId, width, height, place);
    if (!placed) return false;
    Page& page = pages_.at(place->page);
    // FreeType's pitch is negative for bitmaps stored bottom row first.
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = bitmap + static_cast<ptrdiff_t>(row) * pitch;
        std::memcpy(&page.bytes[static_cast<size_t>(place->y + row) * page.width + place->x],
                    source, static_cast<size_t>(width));
    }
    ++page.revision;
    return true;
}

bool CKXGlyphAtlas::placeShared(Owner& owner, uint32_t ownerId, int width, int height,
                                Place* place) {
    Page* page = owner.sharedPage != 0 ? &pages_.at(owner.sharedPage) : nullptr;
    if (page != nullptr && page->penX + width + kPadding > page->width) {
        page->penX = kPadding;
        page->penY += page->rowHeight;
        page->rowHeight = 0;
    }
    if (page == nullptr || page->penY + height + kPadding > page->height) {
        const uint32_t id = addPage(owner, ownerId, kPageSize, kPageSize);
        if (id == 0) return false;
        owner.sharedPage = id;
        page = &pages_.at(id);
    }
    *place = {owner.sharedPage, page->penX, page->penY, page->width, page->height};
    page->penX += width + kPadding;
    page->rowHeight = std::max(page->rowHeight, height + kPadding);
    return true;
}

bool CKXGlyphAtlas::placeOwn(Owner& owner, uint32_t ownerId, int width, int height,
                             Place* place) {
    const int pageWidth = nextPowerOfTwo(width + 2 * kPadding);
    const int pageHeight = nextPowerOfTwo(height + 2 * kPadding);
    if (pageWidth > kMaxPageSize || pageHeight > kMaxPageSize) return false;
    const uint32_t id = addPage(owner, ownerId, pageWidth, pageHeight);
    if (id == 0) return false;
    *place = {id, kPadding, kPadding, pageWidth, pageHeight};
    return true;
}

// Zero-filled, so that filtering at glyph edges only ever meets transparent texels.
uint32_t CKXGlyphAtlas::addPage(Owner& owner, uint32_t ownerId, int width, int height) {
    const size_t size = static_cast<size_t>(width) * height;
    makeRoom(size);
    try {
        owner.pages.reserve(owner.pages.size() + 1);
        Page page{ownerId, std::make_shared<GlyphPageMark>(++clock_), width, height, kPadding, kPadding, 0, 1,
                  std::vector<unsigned char>(size, 0)};
        const uint32_t id = nextPage_++;
        pages_.emplace(id, std::move(page));
        owner.pages.push_back(id);
        bytes_ += size;
        return id;
    } catch (...) {
        return 0;
    }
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
        if (victim == pages_.end()) return;  // every page is in a frame being drawn
        tryDrop(victim);  // one a label cache marked just now is looked at again
    }
}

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
        std::vector<uint32_t>& pages = owner->second.pages;
        pages.erase(std::remove(pages.begin(), pages.end(), page->first), pages.end());
        if (owner->second.sharedPage == page->first) owner->second.sharedPage = 0;
    }
    bytes_ -= page->second.bytes.size();
    pages_.erase(page);
    ++released_;
}

// Released pages some frame may still sample.
void CKXGlyphAtlas::dropReleased() {
    for (auto it = pages_.begin(); it != pages_.end();) {
        auto next = std::next(it);
        if (it->second.owner == 0) tryDrop(it);
        it = next;
    }
}

uint64_t CKXGlyphAtlas::frameBegun() {
    frames_.push_back(clock_ + 1);  // may throw before the stamp is taken
    return ++clock_;
}

void CKXGlyphAtlas::frameEnded(uint64_t stamp) {
    auto frame = std::find(frames_.begin(), frames_.end(), stamp);
    if (frame == frames_.end()) return;
    *frame = frames_.back();
    frames_.pop_back();
    dropReleased();
}

bool CKXGlyphAtlas::use(uint32_t id) {
    auto page = pages_.find(id);
    if (page == pages_.end()) return false;
    page->second.mark->markUsed(++clock_);
    return true;
}

std::shared_ptr<GlyphPageMark> CKXGlyphAtlas::markOf(uint32_t id) const {
    auto page = pages_.find(id);
    if (page == pages_.end()) return nullptr;
    return page->second.mark;
}

bool GlyphPageMark::markUsed(uint64_t stamp) {
    uint64_t seen = lastUse_.load(std::memory_order_acquire);
    while (seen != kDropped && seen < stamp) {
        if (lastUse_.compare_exchange_weak(seen, stamp, std::memory_order_acq_rel)) return true;
    }
    return seen != kDropped;
}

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
    const std::vector<uint32_t> pages = std::move(owner->second.pages);
    owners_.erase(owner);
    for (uint32_t id : pages) {
        auto page = pages_.find(id);
        if (page == pages_.end()) continue;
        if (!tryDrop(page)) page->second.owner = 0;
    }
}

bool CKXGlyphAtlas::copyIfChanged(uint32_t id, uint64_t knownRevision,
                                  std::vector<unsigned char>& bytes, int* width, int* height,
                                  uint64_t* revision) const {
    auto page = pages_.find(id);
    if (page == pages_.end() || page->second.revision == knownRevision) return false;
    bytes.assign(page->second.bytes.begin(), page->second.bytes.end());
    *width = page->second.width;
    *height = page->second.height;
    *revision = page->second.revision;
    return true;
}

void CKXGlyphAtlas::lock() const { textLock().entry(); }

void CKXGlyphAtlas::unlock() const { textLock().exit(); }

CKXGlyphAtlas& glyphAtlas() {
    static CKXGlyphAtlas atlas;
    return atlas;
}
