#pragma once

#include "gl/draw_backend.h"

#include <epoxy/gl.h>

// The state a video rectangle adds to a frame: the scissor box of a clipping rectangle and, for
// fixed function, the library's own projection. Made after the backend has set its own state and
// gone before the backend restores the host's; puts back exactly what it changed, by query, not
// through an attribute stack.
class VideoRectState {
public:
    VideoRectState(const DrawArea& area, bool fixedFunction);
    ~VideoRectState();
    VideoRectState(const VideoRectState&) = delete;
    VideoRectState& operator=(const VideoRectState&) = delete;

private:
    void clipTo(const DrawArea& area);
    void projectArea(const DrawArea& area);

    bool clipped_ = false;
    GLboolean scissorWasOn_ = GL_FALSE;
    GLint scissorBox_[4] = {};
    bool projected_ = false;
    GLint matrixMode_ = GL_MODELVIEW;
    GLfloat projection_[16] = {};
    GLfloat modelview_[16] = {};
    bool viewportSet_ = false;
    GLint viewport_[4] = {};
};
