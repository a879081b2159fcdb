#pragma once

// OpenGL ES 3 contexts on Mesa's surfaceless platform: a root that lives as long as this, and
// contexts made in its share group (textures, programs, buffers and fences are the group's, vertex
// arrays each context's own) or in none.
#include <epoxy/egl.h>

class EglShareGroup {
public:
    EglShareGroup();
    ~EglShareGroup();
    EglShareGroup(const EglShareGroup&) = delete;
    EglShareGroup& operator=(const EglShareGroup&) = delete;

    bool ok() const { return root_ != EGL_NO_CONTEXT; }
    EGLContext root() const { return root_; }
    // `inGroup` false: a context that shares nothing.
    EGLContext make(bool inGroup = true);
    void makeCurrent(EGLContext context);
    void destroy(EGLContext context);

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext root_ = EGL_NO_CONTEXT;
};
