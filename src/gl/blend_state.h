#pragma once

#include <epoxy/gl.h>

// Blending that keeps an opaque framebuffer opaque: colours as GL_SRC_ALPHA /
// GL_ONE_MINUS_SRC_ALPHA give them, alpha composited "over", for toolkits that composite the
// window with it. `separate`: the context blends alpha apart from colour (2.0 and later); before
// that alpha blends like colour.
void blendOver(bool separate);

// The host's blend functions and equations, asked for before a frame and put back after it.
class SavedBlend {
public:
    void save(bool separate);
    void restore(bool separate) const;

private:
    // Source and destination, colour then alpha.
    GLint func_[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint equation_[2] = {GL_FUNC_ADD, GL_FUNC_ADD};  // colour, alpha
};
