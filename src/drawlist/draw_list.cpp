#include "drawlist/draw_list.h"

#include "drawlist/reusable_storage.h"

void CKXDrawList::startLineRun(uint32_t first, float width) {
    runs_.push_back({RunKind::Lines, width, kNoPage, first, 2});
}

// A glyph quad that joins no run: a new one, or the first page of a run of blank glyphs and
// solid quads only (any page suits those).
void CKXDrawList::startGlyphRun(uint32_t first, uint32_t page) {
    if (!runs_.empty() && runs_.back().kind == RunKind::Glyphs && runs_.back().page == kNoPage) {
        runs_.back().page = page;
        runs_.back().count += 4;
        return;
    }
    runs_.push_back({RunKind::Glyphs, 0.0f, page, first, 4});
}

void CKXDrawList::addSolidQuad(const float (&box)[4], const GlyphPlacement& at, float alpha) {
    const uint32_t first = static_cast<uint32_t>(glyphs_.size() * 4);
    GlyphQuad& quad = glyphs_.emplace_back();
    placeCorners(quad, box[0], box[1], box[2], box[3], at);
    quad.u0 = quad.u1 = kSolidU;
    quad.v0 = quad.v1 = kSolidV;
    quad.r = at.color.r;
    quad.g = at.color.g;
    quad.b = at.color.b;
    quad.a = alpha;
    quad.outlineGrey = 0.0f;
    noteGlyphQuad(first, kNoPage);
    ++solidQuads_;
}

void CKXDrawList::writeGlyphVertices(std::vector<GlyphVertex>* vertices) const {
    vertices->clear();
    vertices->reserve(glyphs_.size() * 4);
    for (const GlyphQuad& quad : glyphs_)
        for (int i = 0; i < 4; ++i) vertices->push_back(quad.corner(i));
}

std::vector<CKXDrawList::GlyphVertex> CKXDrawList::glyphVertices() const {
    std::vector<GlyphVertex> vertices;
    writeGlyphVertices(&vertices);
    return vertices;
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
