#pragma once

#include "kestrix.h"

#include "drawlist/draw_list.h"

#include <cstdint>
#include <vector>

// A port's copies of the glyph pages its last recorded frame samples, each with the generation
// the atlas gave its pixels. A page is copied again only when its generation changed; a page the
// frame does not sample is let go. Copies are made under the pages' lock (the text lock), in one
// hold per frame; the host reads them with no lock held.
class PageCopies {
public:
    // The pages `list`'s commands sample, in the order of their first use. Throws std::bad_alloc
    // with the copies emptied.
    void update(const CKXDrawList& list);
    void release();

    const std::vector<KX_FRAME_PAGE>& pages() const { return records_; }
    // Pages copied by the last update, for tests: a steady frame copies none.
    size_t copiedLastUpdate() const { return copied_; }

private:
    struct Copy {
        uint32_t id = 0;
        uint64_t generation = 0;
        int width = 0, height = 0, channels = 1;
        std::vector<unsigned char> pixels;
    };
    void collectSampled(const CKXDrawList& list);
    void copyChanged(const CKXGlyphPages& pages);

    std::vector<uint32_t> sampled_;
    std::vector<Copy> copies_;  // in the order of sampled_
    std::vector<Copy> previous_;
    std::vector<KX_FRAME_PAGE> records_;
    size_t copied_ = 0;
};
