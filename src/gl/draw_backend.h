#pragma once

#include "drawlist/draw_list.h"

#include <cstdint>
#include <memory>

class CKXContextResources;

// Where a frame goes: the drawing area's size in pixels, and whether it is the X window's (the
// programmable backend then sets the viewport to it) or the host's viewport (left as it is).
struct DrawArea {
    int32_t width = 0;
    int32_t height = 0;
    bool windowArea = true;
    // The video rectangle's scissor box, in OpenGL window coordinates of the area (origin bottom
    // left), when it clips; and whether a fixed-function frame sets its own projection.
    bool clip = false;
    int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    bool ownProjection = false;
};

// Submits a recorded frame into the GL context current on the calling thread, whose resources
// `context` are. A backend knows OpenGL and nothing of what is drawn; the renderers know only the
// drawer.
class IDrawBackend {
public:
    virtual ~IDrawBackend() = default;
    virtual void submit(const CKXDrawList& list, CKXContextResources& context,
                        const DrawArea& area) = 0;
};

// Fixed-function OpenGL with client-side vertex arrays, for compatibility contexts. The host's
// projection places the frame, unless the area asks for a projection of the library's own.
std::unique_ptr<IDrawBackend> makeFixedFunctionBackend();
// GLSL 1.50 or GLSL ES 3.00 with a vertex array and a streaming buffer of the context's own, for
// core profiles and OpenGL ES 3; its projection maps the area one unit to a pixel.
std::unique_ptr<IDrawBackend> makeProgrammableBackend();
