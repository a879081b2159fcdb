#pragma once

#include "drawlist/draw_list.h"
#include "stacked_pages.h"

#include <GL/gl.h>

#include <string>
#include <vector>

// The least a frame's recorded draw list can cost on this GL: every line vertex in one
// glDrawArrays(GL_LINES) and every glyph quad (plates among them) in one glDrawArrays(GL_QUADS),
// from client arrays, sampling one texture that holds all the frame's glyph pages (made
// beforehand). Pages with outlines are drawn as the fixed-function backend draws them: mixed,
// through unit 0's combiner, the outline's grey its constant colour. Blended shapes are drawn as
// that backend draws them, untextured and blended as plates are: every filled triangle in one
// glDrawArrays(GL_TRIANGLES), the blended lines in one glDrawArrays(GL_LINES) a width. Fills and
// blended lines go first, then lines and glyphs, so the drawing order is not the frame's.
class DrawListFloor {
public:
    // Copies the list and its pages; call with the window's context current.
    explicit DrawListFloor(const CKXDrawList& list);
    ~DrawListFloor();
    DrawListFloor(const DrawListFloor&) = delete;
    DrawListFloor& operator=(const DrawListFloor&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t pages() const { return pages_; }
    // The pages hold outlines, drawn through the combiner.
    bool pairs() const { return pairs_; }
    void draw() const;

private:
    // Blended lines of one width.
    struct BlendedLines {
        float width;
        std::vector<CKXDrawList::ShapeVertex> vertices;
    };
    void gatherShapes(const CKXDrawList& list);
    void drawShapes() const;

    std::vector<CKXDrawList::LineVertex> lines_;
    std::vector<CKXDrawList::ShapeVertex> triangles_;
    std::vector<BlendedLines> blendedLines_;
    std::vector<CKXDrawList::GlyphVertex> glyphs_;
    float lineWidth_ = 3.0f;
    GLuint texture_ = 0;
    size_t pages_ = 0;
    bool pairs_ = false;
    float outlineGrey_ = 0.0f;
    std::string error_;
};
