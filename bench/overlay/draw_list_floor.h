#pragma once

#include "drawlist/draw_list.h"

#include <GL/gl.h>

#include <string>
#include <vector>

// The least a frame's recorded draw list can cost on this GL: every line vertex in one
// glDrawArrays(GL_LINES) and every glyph quad in one glDrawArrays(GL_QUADS), from client arrays,
// sampling one texture that holds all the frame's glyph pages stacked top to bottom (made
// beforehand). Lines go before every glyph, so the drawing order is not the frame's.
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
    void draw() const;

private:
    std::vector<CKXDrawList::LineVertex> lines_;
    std::vector<CKXDrawList::GlyphVertex> glyphs_;
    float lineWidth_ = 3.0f;
    GLuint texture_ = 0;
    size_t pages_ = 0;
    std::string error_;
};
