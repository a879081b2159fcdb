/*
 * Keeps the host's copies of the glyph pages that the latest frame samples. update() lists the
 * sampled pages, sets the last frame's copies aside, and takes back those still wanted, refreshing
 * their bytes only when the page has changed. The public records are built last, because they
 * point into the copies' pixels.
 */
#include "frameview/page_copies.h"

#include "drawlist/glyph_pages.h"

#include <algorithm>
#include <utility>

namespace {

// No page has it: an unknown page is copied whatever its revision.
constexpr uint64_t kNoGeneration = UINT64_MAX;

}  // namespace

void PageCopies::update(const CKXDrawList& list) {
    copied_ = 0;
    try {
        collectSampled(list);
        records_.clear();
        // There is at most one copy per sampled page, so filling the records after the try block
        // needs no allocation.
        records_.reserve(sampled_.size());
        const CKXGlyphPages* pages = list.glyphPages();
        // The old copies must move to previous_ first, as copyChanged() looks there for pixels to
        // reuse.
        previous_.swap(copies_);
        copies_.clear();
        if (pages != nullptr && !sampled_.empty()) copyChanged(*pages);
        previous_.clear();  // pages the frame no longer samples go
    } catch (...) {
        release();
        throw;
    }
    for (const Copy& copy : copies_)
        records_.push_back({copy.id, static_cast<uint32_t>(copy.width),
                            static_cast<uint32_t>(copy.height),
                            static_cast<uint32_t>(copy.channels), copy.generation,
                            copy.pixels.data()});
}

void PageCopies::collectSampled(const CKXDrawList& list) {
    sampled_.clear();
    for (const CKXDrawList::Run& run : list.runs()) {
        // Fewer than four vertices make no quad, so such a run samples nothing.
        if (run.kind != CKXDrawList::RunKind::Glyphs || run.count < 4) continue;
        const uint32_t page = list.pageOf(run);
        if (page == CKXDrawList::kNoPage) continue;
        if (std::find(sampled_.begin(), sampled_.end(), page) == sampled_.end())
            sampled_.push_back(page);
    }
}

// The frame holds its pages in the atlas until its list is cleared: none of them is gone here.
void PageCopies::copyChanged(const CKXGlyphPages& pages) {
    // Reserved before the lock is taken, so the push_back below does not reallocate while it is
    // held.
    copies_.reserve(sampled_.size());
    GlyphPagesHold hold(pages);
    for (uint32_t id : sampled_) {
        auto known = std::find_if(previous_.begin(), previous_.end(),
                                  [id](const Copy& copy) { return copy.id == id; });
        Copy copy;
        // Takes over the old pixels without copying them; the id in previous_ stays readable, and
        // the generation comes along for the comparison.
        if (known != previous_.end()) copy = std::move(*known);
        const uint64_t knownGeneration = known != previous_.end() ? copy.generation : kNoGeneration;
        copy.id = id;
        // False for a known page leaves the pixels moved in above, which are then kept as they
        // are.
        if (pages.copyIfChanged(id, knownGeneration, copy.pixels, &copy.width, &copy.height,
                                &copy.channels, &copy.generation))
            ++copied_;
        else if (knownGeneration == kNoGeneration)
            continue;  // gone after all: sampled as no page
        copies_.push_back(std::move(copy));
    }
}

void PageCopies::release() {
    std::vector<uint32_t>().swap(sampled_);
    std::vector<Copy>().swap(copies_);
    std::vector<Copy>().swap(previous_);
    std::vector<KX_FRAME_PAGE>().swap(records_);
    copied_ = 0;
}
