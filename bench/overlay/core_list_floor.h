#pragma once

#include "drawlist/draw_list.h"

#include <string>
#include <vector>

// Row 2 New floor's way of drawing a draw list, in a core profile (GLSL 1.50), drawn as the
// programmable backend draws it: the lines widened into quads, the glyph quads split into
// triangles, the fragment shader of the backend (a glyph over its outline in one quad). The
// vertices are made beforehand; each draw uploads them into one buffer and draws the lines in
// one glDrawArrays and every glyph quad in another, sampling one texture that holds all the
// frame's glyph pages.
class CoreListFloor {
public:
    // Copies the list and its pages; call with the core-profile context current.
    CoreListFloor(const CKXDrawList& list, int width, int height);
    ~CoreListFloor();
    CoreListFloor(const CoreListFloor&) = delete;
    CoreListFloor& operator=(const CoreListFloor&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // With the context current; leaves no program, vertex array, buffer or texture bound.
    void draw() const;

private:
    // The backend's vertex.
    struct Vertex {
        float x, y;
        float u, v;
        float r, g, b, a;
        float outlineGrey;
    };

    std::vector<Vertex> vertices_;
    int lineVertices_ = 0;
    int width_, height_;
    unsigned int program_ = 0, vertexArray_ = 0, buffer_ = 0, texture_ = 0;
    int scaleLocation_ = -1, texturedLocation_ = -1, pageLocation_ = -1;
    std::string error_;
};
