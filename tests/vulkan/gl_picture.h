#pragma once

// The OpenGL path's picture of a port's frame: KX_Draw_PTS into an X window with a GLX context of
// either profile (fixed function in a compatibility one, the GLSL backend in a 3.3 core one),
// read back with glReadPixels.

#include <cstdint>
#include <string>
#include <vector>

enum class GlProfile { FixedFunction, Core33 };

struct GlPicture {
    std::string error;         // empty when drawn
    std::vector<uint8_t> rgb;  // rows from the top down
};

GlPicture drawWithOpenGl(int port, GlProfile profile, int width, int height, float grey,
                         uint32_t pts, uint32_t frame);
