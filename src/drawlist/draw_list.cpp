#include "drawlist/draw_list.h"

#include "drawlist/reusable_storage.h"

#include <algorithm>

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

void CKXDrawList::noteShape(RunKind kind, uint32_t first, uint32_t count, float width) {
    if (!runs_.empty() && runs_.back().kind == kind && runs_.back().lineWidth == width) {
        runs_.back().count += count;
        return;
    }
    runs_.push_back({kind, width, kNoPage, first, count});
}

// Room for a whole shape before any of it is stored: a shape half stored on a failed allocation
// would leave vertices outside every run.
void CKXDrawList::makeRoomForShape(size_t vertices) {
    if (shapes_.size() + vertices <= shapes_.capacity()) return;
    shapes_.reserve(std::max<size_t>(64, std::max(shapes_.size() + vertices, shapes_.capacity() * 2)));
}

void CKXDrawList::addBlendedLine(float x1, float y1, float alpha1, float x2, float y2,
                                 float alpha2, __KX_COLOR color, float width) {
    makeRoomForShape(2);
    const uint32_t first = static_cast<uint32_t>(shapes_.size());
    shapes_.push_back({x1 + originX_, y1 + originY_, color.r, color.g, color.b, alpha1});
    shapes_.push_back({x2 + originX_, y2 + originY_, color.r, color.g, color.b, alpha2});
    blendedLineVertices_ += 2;
    noteColor(color);
    noteShape(RunKind::BlendedLines, first, 2, width);
}

void CKXDrawList::addTriangle(const float (&x)[3], const float (&y)[3], __KX_COLOR color,
                              float alpha) {
    makeRoomForShape(3);
    const uint32_t first = static_cast<uint32_t>(shapes_.size());
    for (int i = 0; i < 3; ++i)
        shapes_.push_back({x[i] + originX_, y[i] + originY_, color.r, color.g, color.b, alpha});
    noteColor(color);
    noteShape(RunKind::Triangles, first, 3, 0.0f);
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
    clearForNextFrame(shapes_, shapes_.size());
    blendedLineVertices_ = 0;
    hasFinalColor_ = false;
    solidPage_ = kNoPage;
    solidQuads_ = 0;
}
