/*
 * Keeps a desktop OpenGL context that has no window or surface, and two textures, each behind a
 * framebuffer of its own, used in turn. A frame goes through upload, the caller's drawing, submit
 * and then readBack with the number upload returned. turn_ picks the framebuffer and changes only
 * in submit, so a picture must be read back before the second upload after its own overwrites it.
 * All drawing calls need the context current on the calling thread, and it can be current on one
 * thread at a time.
 */
#include "offscreen_canvas.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <stdexcept>

namespace {

// Asking with no display queries the client's extensions, which can be done before a display
// exists; the platform call below depends on this one.
EGLDisplay surfacelessDisplay() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        throw std::runtime_error("EGL has no surfaceless platform (Mesa's libegl-mesa0)");
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        throw std::runtime_error("cannot start EGL's surfaceless platform");
    return display;
}

EGLContext desktopContext(EGLDisplay display) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, so the count is checked too.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count == 0)
        throw std::runtime_error("EGL offers no desktop OpenGL configuration");
    // Must precede eglCreateContext, which makes a context for the bound API, and EGL's default is
    // OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("EGL offers no desktop OpenGL");
    // No version asked for: the compatibility profile, as a legacy GLX context is.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) throw std::runtime_error("EGL cannot make an OpenGL context");
    return context;
}

}  // namespace

OffscreenCanvas::OffscreenCanvas(int width, int height) : width_(width), height_(height) {
    display_ = surfacelessDisplay();
    context_ = desktopContext(display_);
    // No surface for drawing or reading: pictures live only in the framebuffers made below.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        throw std::runtime_error("EGL cannot make its context current without a surface");
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest)
        throw std::runtime_error("OpenGL draws at most " + std::to_string(largest) +
                                 " pixels a side; the video is " + std::to_string(width) + "x" +
                                 std::to_string(height));
    glGenTextures(2, textures_);
    glGenFramebuffers(2, framebuffers_);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        // The default minifying filter wants mipmaps, and these textures have a single level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Null pixels reserve the storage only; upload fills it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[i],
                               0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("OpenGL cannot draw into a framebuffer of the video's size");
    }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with y upwards: in a 1920x1080 video (0, 0) is the bottom left corner
    // and (1920, 1080) the top right.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

OffscreenCanvas::~OffscreenCanvas() {
    if (context_ != nullptr) {
        // On whichever thread it goes: its objects are deleted in its own context.
        eglBindAPI(EGL_OPENGL_API);
        // Deleting needs the context current, and it is let go again before it is destroyed, as
        // destroying a current context is put off until it is released.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        glDeleteFramebuffers(2, framebuffers_);
        glDeleteTextures(2, textures_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    // Under a sanitizer the display stays up until exit: terminating it unloads Mesa's driver,
    // and the sanitizers' suppressions name that module (tests/sanitizers/), which must then be
    // mapped.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (display_ != nullptr) eglTerminate(display_);
#endif
}

// The thread that had the context must have called release first, or EGL refuses it here.
void OffscreenCanvas::makeCurrent() {
    // The API is the thread's own: the context is found current for desktop OpenGL.
    if (!eglBindAPI(EGL_OPENGL_API) ||
        !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        throw std::runtime_error("EGL cannot make its context current on this thread");
}

void OffscreenCanvas::release() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Leaves the framebuffer bound, so the drawing that follows lands on the picture just uploaded.
// The number returned has to be kept, since submit moves turn_ on.
int OffscreenCanvas::upload(const uint8_t* rgba) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[turn_]);
    glBindTexture(GL_TEXTURE_2D, textures_[turn_]);
    // Writes into the storage already reserved; the first row of rgba becomes the bottom one.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return turn_;
}

void OffscreenCanvas::submit() {
    // Hands the commands over without waiting for them to end, which is what lets the next frame
    // start meanwhile.
    glFlush();
    // 0 becomes 1 and 1 becomes 0.
    turn_ ^= 1;
}

// Binds for reading only, so the framebuffer being drawn into stays bound for drawing.
// glReadPixels waits until the drawing into this one is done.
void OffscreenCanvas::readBack(int framebuffer, uint8_t* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers_[framebuffer]);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::string OffscreenCanvas::renderer() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}
