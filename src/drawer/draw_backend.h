#pragma once

#include "drawer/draw_list.h"

#include <memory>

// Submits a recorded frame into the GL context current on the calling thread. A backend knows
// OpenGL and nothing of what is drawn; the renderers know only the drawer.
class IDrawBackend {
public:
    virtual ~IDrawBackend() = default;
    virtual void submit(const CKXDrawList& list) = 0;
};

// Fixed-function OpenGL with client-side vertex arrays, for compatibility contexts.
std::unique_ptr<IDrawBackend> makeFixedFunctionBackend();
