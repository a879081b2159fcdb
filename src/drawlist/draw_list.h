#pragma once

#include "drawlist/draw_types.h"

class CKXGlyphPages;

#include <cstddef>
#include <cstdint>
#include <vector>

// One frame's overlay as the drawer recorded it, in OpenGL window coordinates (origin bottom
// left): line segments and glyph quads (plates among them), and the blended shapes (translucent
// lines, filled triangles), grouped into runs of one kind and one state in drawing order. Knows
// no OpenGL; a backend submits it. clear() keeps the storage, so that after the first frames
// recording allocates nothing, unless the frame used a small part of it.
class CKXDrawList {
public:
    struct LineVertex {
        float x, y;
        float r, g, b;
    };
    // A quad's corners in FTGL's order: top left, bottom left, bottom right, top right. The page's
    // coverage scales `a`; where a page has a second channel (an outline beside the glyph), its
    // coverage is drawn in the grey level `outlineGrey` under the glyph.
    struct GlyphVertex {
        float x, y;
        float u, v;
        float r, g, b;
        float a = 1.0f;
        float outlineGrey = 0.0f;
    };
    // A glyph quad as the list keeps it, under half the bytes of its four vertices: the corners
    // in FTGL's order, the page place they sample (u0, v0 at the first corner, u1, v1 at the
    // third), one colour. Backends make the vertices as they submit the list.
    struct GlyphQuad {
        // Left as it is: the list writes every field of the quads it adds.
        GlyphQuad() {}
        float x[4], y[4];
        float u0, v0, u1, v1;
        float r, g, b, a;
        float outlineGrey;
        GlyphVertex corner(int i) const {
            const bool left = i < 2, top = i == 0 || i == 3;
            return {x[i], y[i], left ? u0 : u1, top ? v0 : v1, r, g, b, a, outlineGrey};
        }
    };
    // A glyph's quad before it is turned and placed: upright, so kept as the x of its left and
    // right corners, the y of its top and bottom ones, and the page place it samples.
    struct GlyphBox {
        float left, top, right, bottom;
        float u0, v0, u1, v1;
    };
    // Where a text's boxes go: turned by its rotation (cosine, sine) about its origin, moved to
    // the origin, in one colour.
    struct GlyphPlacement {
        float cosine = 1.0f, sine = 0.0f;
        float originX = 0.0f, originY = 0.0f;
        __KX_COLOR color{};
    };
    // A vertex of the blended shapes, with its own alpha: drawn untextured, blended as plates are
    // (blend_state's "over").
    struct ShapeVertex {
        // Left as it is: the list writes every field of the vertices it adds, so room for a
        // shape is made without zeroing it first.
        ShapeVertex() {}
        ShapeVertex(float x_, float y_, float r_, float g_, float b_, float a_)
            : x(x_), y(y_), r(r_), g(g_), b(b_), a(a_) {}
        float x, y;
        float r, g, b, a;
    };
    // Lines are opaque; BlendedLines are lines whose ends have an alpha each, Triangles filled
    // triangles. Both of the latter index the shape vertices.
    enum class RunKind : uint8_t { Lines, Glyphs, BlendedLines, Triangles };
    // `first` and `count` index the kind's vertices (a glyph quad has four, a blended line two, a
    // triangle three); a line run of either kind has one width, a glyph run samples one glyph
    // page.
    struct Run {
        RunKind kind;
        float lineWidth;
        uint32_t page;
        uint32_t first;
        uint32_t count;
    };
    // A glyph without pixels (a space) still gets its quad: it is part of what OpenGL is given.
    static constexpr uint32_t kNoPage = 0;
    // Every page's texel (0, 0) is opaque and no glyph samples it: a quad whose corners all sample
    // it there is a solid quad in any page, so a plate joins whatever glyph run it falls in.
    static constexpr float kSolidU = 0.0f, kSolidV = 0.0f;

    // Where the frame's origin lies in the area: everything added from now on is moved by it
    // (a video rectangle's place). clear() keeps it; a new frame sets it.
    void setOrigin(float x, float y) {
        originX_ = x;
        originY_ = y;
    }
    float originX() const { return originX_; }
    float originY() const { return originY_; }

    // Inline: thousands a frame, from the drawer's lines.
    inline void addLine(float x1, float y1, float x2, float y2, __KX_COLOR color, float width);
    // A line whose opacity goes from alpha1 at its first end to alpha2 at its second.
    void addBlendedLine(float x1, float y1, float alpha1, float x2, float y2, float alpha2,
                        __KX_COLOR color, float width);
    // A shape vertex's place and alpha, as a caller hands it over before the frame's origin.
    struct BlendedPoint {
        float x, y, alpha;
    };
    // The blended lines from each of `count` points to the next (pointAt(i) gives point i), as
    // many addBlendedLine calls would add them: room made once, one run noted.
    template <typename PointAt>
    void addBlendedPolyLine(size_t count, __KX_COLOR color, float width, PointAt pointAt);
    // `count` filled triangles (cornerAt(i) gives corner i % 3 of triangle i / 3), as many
    // addTriangle calls would add them: room made once, one run noted.
    template <typename CornerAt>
    void addTriangles(size_t count, __KX_COLOR color, CornerAt cornerAt);
    // A filled triangle, its corners in any order, in one colour and alpha.
    void addTriangle(const float (&x)[3], const float (&y)[3], __KX_COLOR color, float alpha);
    // A glyph box as its four corners in FTGL's order; `outlineGrey` for a box of a page place
    // with a second channel. Inline: thousands a frame, from the drawer's replay of cached labels.
    inline void addGlyphBox(const GlyphBox& box, const GlyphPlacement& at, uint32_t page,
                            float outlineGrey = 0.0f);
    // An upright box (left, top, right, bottom) placed as a glyph box is, in the placement's
    // colour and `alpha` (a label's plate), sampling the solid texel of whatever page its run
    // samples: set a solid page first, for a run that meets no other page.
    void addSolidQuad(const float (&box)[4], const GlyphPlacement& at, float alpha);
    void setSolidPage(uint32_t page) { solidPage_ = page; }
    uint32_t solidPage() const { return solidPage_; }
    // The page a glyph run samples: the solid page for a run of blank glyphs and solid quads only.
    uint32_t pageOf(const Run& run) const { return run.page != kNoPage ? run.page : solidPage_; }
    // The colour drawing each primitive on its own would leave current: also set by a text
    // that lays out no glyph.
    void noteColor(__KX_COLOR color) {
        finalColor_ = color;
        hasFinalColor_ = true;
    }
    void clear();
    // Where the glyph runs' pages come from; kept across clear(), set once by the recorder.
    void setGlyphPages(const CKXGlyphPages* pages) { pages_ = pages; }
    const CKXGlyphPages* glyphPages() const { return pages_; }

    bool empty() const { return runs_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }
    const std::vector<LineVertex>& lineVertices() const { return lines_; }
    const std::vector<GlyphQuad>& glyphQuads() const { return glyphs_; }
    const std::vector<ShapeVertex>& shapeVertices() const { return shapes_; }
    // Every glyph quad's four corners in order, as vertex arrays take them.
    void writeGlyphVertices(std::vector<GlyphVertex>* vertices) const;
    // The same as a new vector: for the tests and the bench's floor, which read vertices.
    std::vector<GlyphVertex> glyphVertices() const;
    // Opaque lines only.
    size_t lineCount() const { return lines_.size() / 2; }
    size_t blendedLineCount() const { return blendedLineVertices_ / 2; }
    size_t triangleCount() const { return (shapes_.size() - blendedLineVertices_) / 3; }
    // Glyph quads, outlines included, plates not.
    size_t glyphCount() const { return glyphs_.size() - solidQuads_; }
    bool hasFinalColor() const { return hasFinalColor_; }
    __KX_COLOR finalColor() const { return finalColor_; }

private:
    // The box's corners in FTGL's order, turned about the text's origin, moved to it, then by the
    // frame's origin: the one order of operations every text, cached or not, goes through.
    inline void placeCorners(GlyphQuad& quad, float left, float top, float right, float bottom,
                             const GlyphPlacement& at) const;
    // The run a quad just added at `first` joins, or a new one.
    void noteGlyphQuad(uint32_t first, uint32_t page) {
        if (!runs_.empty() && runs_.back().kind == RunKind::Glyphs &&
            (runs_.back().page == page || page == kNoPage)) {
            runs_.back().count += 4;
            return;
        }
        startGlyphRun(first, page);
    }
    void startGlyphRun(uint32_t first, uint32_t page);
    void startLineRun(uint32_t first, float width);
    // The run of `kind` a shape just added at `first` joins, or a new one.
    void noteShape(RunKind kind, uint32_t first, uint32_t count, float width);
    void makeRoomForShape(size_t vertices);

    std::vector<LineVertex> lines_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<ShapeVertex> shapes_;
    size_t blendedLineVertices_ = 0;
    std::vector<Run> runs_;
    __KX_COLOR finalColor_{};
    bool hasFinalColor_ = false;
    const CKXGlyphPages* pages_ = nullptr;
    uint32_t solidPage_ = kNoPage;
    size_t solidQuads_ = 0;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
};

void CKXDrawList::addLine(float x1, float y1, float x2, float y2, __KX_COLOR color,
                          float width) {
    const uint32_t first = static_cast<uint32_t>(lines_.size());
    const float frameX = originX_, frameY = originY_;
    lines_.push_back({x1 + frameX, y1 + frameY, color.r, color.g, color.b});
    lines_.push_back({x2 + frameX, y2 + frameY, color.r, color.g, color.b});
    noteColor(color);
    if (!runs_.empty() && runs_.back().kind == RunKind::Lines && runs_.back().lineWidth == width) {
        runs_.back().count += 2;
        return;
    }
    startLineRun(first, width);
}

template <typename PointAt>
void CKXDrawList::addBlendedPolyLine(size_t count, __KX_COLOR color, float width,
                                     PointAt pointAt) {
    if (count < 2) return;
    const size_t vertices = 2 * (count - 1);
    makeRoomForShape(vertices);
    const uint32_t first = static_cast<uint32_t>(shapes_.size());
    const float frameX = originX_, frameY = originY_;
    const auto vertexOf = [&](const BlendedPoint& p) {
        return ShapeVertex{p.x + frameX, p.y + frameY, color.r, color.g, color.b, p.alpha};
    };
    shapes_.resize(first + vertices);  // within the room made: cannot throw
    ShapeVertex* out = shapes_.data() + first;
    out[0] = vertexOf(pointAt(size_t{0}));
    for (size_t i = 1; i + 1 < count; ++i, out += 2) out[1] = out[2] = vertexOf(pointAt(i));
    out[1] = vertexOf(pointAt(count - 1));
    blendedLineVertices_ += vertices;
    noteColor(color);
    noteShape(RunKind::BlendedLines, first, static_cast<uint32_t>(vertices), width);
}

template <typename CornerAt>
void CKXDrawList::addTriangles(size_t count, __KX_COLOR color, CornerAt cornerAt) {
    if (count == 0) return;
    const size_t vertices = 3 * count;
    makeRoomForShape(vertices);
    const uint32_t first = static_cast<uint32_t>(shapes_.size());
    const float frameX = originX_, frameY = originY_;
    shapes_.resize(first + vertices);  // within the room made: cannot throw
    ShapeVertex* out = shapes_.data() + first;
    for (size_t i = 0; i < vertices; ++i) {
        const BlendedPoint p = cornerAt(i);
        out[i] = {p.x + frameX, p.y + frameY, color.r, color.g, color.b, p.alpha};
    }
    noteColor(color);
    noteShape(RunKind::Triangles, first, static_cast<uint32_t>(vertices), 0.0f);
}

void CKXDrawList::placeCorners(GlyphQuad& quad, float left, float top, float right, float bottom,
                               const GlyphPlacement& at) const {
    // Read before the first store: a float stored into the quad could be any float read here.
    const float cosine = at.cosine, sine = at.sine, originX = at.originX, originY = at.originY;
    const float frameX = originX_, frameY = originY_;
    const auto cornerX = [&](float x, float y) {
        return cosine * x + -sine * y + originX + frameX;
    };
    const auto cornerY = [&](float x, float y) {
        return sine * x + cosine * y + originY + frameY;
    };
    const float x[4] = {cornerX(left, top), cornerX(left, bottom), cornerX(right, bottom),
                        cornerX(right, top)};
    const float y[4] = {cornerY(left, top), cornerY(left, bottom), cornerY(right, bottom),
                        cornerY(right, top)};
    for (int i = 0; i < 4; ++i) {
        quad.x[i] = x[i];
        quad.y[i] = y[i];
    }
}

// Quads are kept, not vertices: under half the bytes to write, thousands of quads a frame (its
// vertices, 490 KB in the bench's heavy frame, missed in the cache as they were stored).
void CKXDrawList::addGlyphBox(const GlyphBox& box, const GlyphPlacement& at, uint32_t page,
                              float outlineGrey) {
    const GlyphBox place = box;
    const __KX_COLOR color = at.color;
    const uint32_t first = static_cast<uint32_t>(glyphs_.size() * 4);
    GlyphQuad& quad = glyphs_.emplace_back();
    placeCorners(quad, place.left, place.top, place.right, place.bottom, at);
    quad.u0 = place.u0;
    quad.v0 = place.v0;
    quad.u1 = place.u1;
    quad.v1 = place.v1;
    quad.r = color.r;
    quad.g = color.g;
    quad.b = color.b;
    quad.a = 1.0f;
    quad.outlineGrey = outlineGrey;
    noteGlyphQuad(first, page);
}
