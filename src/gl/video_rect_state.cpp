#include "gl/video_rect_state.h"

VideoRectState::VideoRectState(const DrawArea& area, bool fixedFunction) {
    if (fixedFunction && area.ownProjection) projectArea(area);
    if (area.clip) clipTo(area);
}

VideoRectState::~VideoRectState() {
    if (clipped_) {
        glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
        if (scissorWasOn_ == GL_FALSE) glDisable(GL_SCISSOR_TEST);
    }
    if (viewportSet_) glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    if (projected_) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection_);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelview_);
        glMatrixMode(static_cast<GLenum>(matrixMode_));
    }
}

// The scissor box is in window pixels: a host viewport that is the area starts at its corner.
// Run after any viewport change of the frame.
void VideoRectState::clipTo(const DrawArea& area) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint originX = area.windowArea ? 0 : viewport[0];
    const GLint originY = area.windowArea ? 0 : viewport[1];
    scissorWasOn_ = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(originX + area.clipX, originY + area.clipY, area.clipWidth, area.clipHeight);
    clipped_ = true;
}

// One unit per pixel of the area, origin bottom left, as a fixed-function host sets it.
void VideoRectState::projectArea(const DrawArea& area) {
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, area.width, 0.0, area.height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    projected_ = true;
    if (!area.windowArea) return;
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glViewport(0, 0, area.width, area.height);
    viewportSet_ = true;
}
