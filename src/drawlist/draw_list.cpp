#include "drawlist/draw_list.h"

#include "drawlist/reusable_storage.h"

#include <iterator>

void CKXDrawList::addLine(float x1, float y1, float x2, float y2, __KX_COLOR color, float width) {
    const uint32_t first = static_cast<uint32_t>(lines_.size());
    lines_.push_back({x1 + originX_, y1 + originY_, color.r, color.g, color.b});
    lines_.push_back({x2 + originX_, y2 + originY_, color.r, color.g, color.b});
    noteColor(color);
    if (!runs_.empty() && runs_.back().kind == RunKind::Lines && runs_.back().lineWidth == width) {
        runs_.back().count += 2;
        return;
    }
    runs_.push_back({RunKind::Lines, width, kNoPage, first, 2});
}

void CKXDrawList::addGlyphQuad(const GlyphVertex (&corners)[4], uint32_t page) {
    const uint32_t first = static_cast<uint32_t>(glyphs_.size());
    // One growth check and one copy of the quad, then the origin added in place: thousands of
    // quads a frame.
    glyphs_.insert(glyphs_.end(), std::begin(corners), std::end(corners));
    GlyphVertex* added = glyphs_.data() + first;
    for (int i = 0; i < 4; ++i) {
        added[i].x += originX_;
        added[i].y += originY_;
    }
    if (!runs_.empty() && runs_.back().kind == RunKind::Glyphs) {
        Run& run = runs_.back();
        if (run.page == page || page == kNoPage) {
            run.count += 4;
            return;
        }
        if (run.page == kNoPage) {  // only blank glyphs and solid quads so far: any page suits
            run.page = page;
            run.count += 4;
            return;
        }
    }
    runs_.push_back({RunKind::Glyphs, 0.0f, page, first, 4});
}

void CKXDrawList::addSolidQuad(const GlyphVertex (&corners)[4]) {
    GlyphVertex solid[4];
    for (int i = 0; i < 4; ++i) {
        solid[i] = corners[i];
        solid[i].u = kSolidU;
        solid[i].v = kSolidV;
    }
    addGlyphQuad(solid, kNoPage);
    ++solidQuads_;
}

// One frame of a quarter of a million moving cells would otherwise keep 40 MiB for the port's life.
void CKXDrawList::clear() {
    clearForNextFrame(lines_, lines_.size());
    clearForNextFrame(glyphs_, glyphs_.size());
    clearForNextFrame(runs_, runs_.size());
    hasFinalColor_ = false;
    solidPage_ = kNoPage;
    solidQuads_ = 0;
}
