#include "gl/video_rect_state.h"

#include <algorithm>
#include <cstdint>

namespace {

// Far beyond any framebuffer (GL_MAX_VIEWPORT_DIMS is some thousands), and far enough from the
// int range that neither the box's edges nor the driver's sums of them can overflow.
constexpr int64_t kFarEdge = int64_t{1} << 29;

int64_t nearEdge(int64_t edge) { return std::clamp(edge, -kFarEdge, kFarEdge); }

// One axis of the scissor box, from the area's origin in the window and the rectangle's edge and
// size in the area: any int32 offset or size, with the part beyond reach cut off.
void scissorSpan(GLint origin, int32_t edge, int32_t size, GLint* start, GLint* length) {
    const int64_t first = nearEdge(int64_t{origin} + edge);
    const int64_t last = nearEdge(int64_t{origin} + edge + std::max<int32_t>(size, 0));
    *start = static_cast<GLint>(first);
    *length = static_cast<GLint>(last - first);
}

}  // namespace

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
    GLint box[4] = {};
    scissorSpan(originX, area.clipX, area.clipWidth, &box[0], &box[2]);
    scissorSpan(originY, area.clipY, area.clipHeight, &box[1], &box[3]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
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
