/*
 * Opens a surfaceless EGL display and makes the root context that later ones share with; a
 * constructor step that fails returns early, leaving root_ at EGL_NO_CONTEXT for ok() to report.
 */
#include "egl_share_group.h"

#include "host_contexts.h"

EglShareGroup::EglShareGroup() {
    keepGlDriverResident();
    // EGL_NO_DISPLAY queries the client extensions, which can be read before any display exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return;
    display_ =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
    // The default surface type is a window's, which the surfaceless platform has none of.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display_, attributes, &config_, 1, &count) || count == 0) return;
    // eglCreateContext follows the API bound on the calling thread, so this must precede make().
    eglBindAPI(EGL_OPENGL_ES_API);
    root_ = make(false);
}

EglShareGroup::~EglShareGroup() {
    if (display_ == EGL_NO_DISPLAY) return;
    // A context still current would only be marked for deletion, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (root_ != EGL_NO_CONTEXT) eglDestroyContext(display_, root_);
    eglTerminate(display_);
}

EGLContext EglShareGroup::make(bool inGroup) {
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    return eglCreateContext(display_, config_, inGroup ? root_ : EGL_NO_CONTEXT, attributes);
}

void EglShareGroup::makeCurrent(EGLContext context) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

void EglShareGroup::destroy(EGLContext context) {
    // Leaves the thread with no current context, even if another than `context` was current; call
    // makeCurrent() before further GL calls.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context);
}
