#pragma once

#include "drawlist/draw_types.h"

class CKXGlyphPages;

#include <cstddef>
#include <cstdint>
#include <vector>

// One frame's overlay as the drawer recorded it, in OpenGL window coordinates (origin bottom
// left): line segments and glyph quads (plates among them), grouped into runs of one kind and one
// state in drawing order. Knows no OpenGL; a backend submits it. clear() keeps the storage, so that after the first
// frames recording allocates nothing, unless the frame used a small part of it.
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
    enum class RunKind : uint8_t { Lines, Glyphs };
    // `first` and `count` index the kind's vertex array; a line run has one width, a glyph run
    // samples one glyph page.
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

    void addLine(float x1, float y1, float x2, float y2, __KX_COLOR color, float width);
    void addGlyphQuad(const GlyphVertex (&corners)[4], uint32_t page);
    // A quad of one colour and alpha (a label's plate), sampling the solid texel of whatever page
    // its run samples: set a solid page first, for a run that meets no other page.
    void addSolidQuad(const GlyphVertex (&corners)[4]);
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
    const std::vector<GlyphVertex>& glyphVertices() const { return glyphs_; }
    size_t lineCount() const { return lines_.size() / 2; }
    // Glyph quads, outlines included, plates not.
    size_t glyphCount() const { return glyphs_.size() / 4 - solidQuads_; }
    bool hasFinalColor() const { return hasFinalColor_; }
    __KX_COLOR finalColor() const { return finalColor_; }

private:
    std::vector<LineVertex> lines_;
    std::vector<GlyphVertex> glyphs_;
    std::vector<Run> runs_;
    __KX_COLOR finalColor_{};
    bool hasFinalColor_ = false;
    const CKXGlyphPages* pages_ = nullptr;
    uint32_t solidPage_ = kNoPage;
    size_t solidQuads_ = 0;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
};
