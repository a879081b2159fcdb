/*
 * Swaps the context's blend functions and equations for a frame: save() reads the host's,
 * blendOver() sets ours, restore() writes the host's back, in that order and with the same
 * `separate`.
 */
#include "gl/blend_state.h"

void blendOver(bool separate) {
    if (separate) {
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        // GL_ONE keeps source alpha from being multiplied by itself: 0.5 over an opaque 1 gives
        // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void SavedBlend::save(bool separate) {
    if (separate) {
        glGetIntegerv(GL_BLEND_SRC_RGB, &func_[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &func_[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &func_[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &func_[3]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation_[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equation_[1]);
    } else {
        // Fills only the three slots that restore(false) reads; restore(true) after this would set
        // alpha from stale or default values.
        glGetIntegerv(GL_BLEND_SRC, &func_[0]);
        glGetIntegerv(GL_BLEND_DST, &func_[1]);
        glGetIntegerv(GL_BLEND_EQUATION, &equation_[0]);
    }
}

void SavedBlend::restore(bool separate) const {
    if (separate) {
        glBlendEquationSeparate(static_cast<GLenum>(equation_[0]), static_cast<GLenum>(equation_[1]));
        glBlendFuncSeparate(static_cast<GLenum>(func_[0]), static_cast<GLenum>(func_[1]),
                            static_cast<GLenum>(func_[2]), static_cast<GLenum>(func_[3]));
    } else {
        glBlendEquation(static_cast<GLenum>(equation_[0]));
        glBlendFunc(static_cast<GLenum>(func_[0]), static_cast<GLenum>(func_[1]));
    }
}
