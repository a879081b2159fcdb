/*
 * Gives tests a current GL context, on an X window through GLX or on Mesa's surfaceless EGL
 * platform, and reads its pixels back. A host constructor that fails stores a message and returns
 * early with context_ still null, which is what ok() reports, and the destructor then frees only
 * what had been made. One that succeeds leaves its context current on the calling thread, so GL
 * calls can follow at once. HostFramebuffer and readPicture work on whichever context is current,
 * so a host has to be made current first.
 */
#include "host_contexts.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Tries up to 100 times with 20 ms between, about two seconds in all, but gives up at once when
// DISPLAY is unset, as waiting cannot help then. Null means failure; the caller closes the
// connection.
Display* openDisplay() {
    // A busy X server refuses connections now and then; try again a little.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        if (std::getenv("DISPLAY") == nullptr) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

}  // namespace

// As the other GL tests keep it.
void keepGlDriverResident() {
    // The static initialiser runs once per process, however many hosts call this. RTLD_NODELETE
    // keeps a loaded library mapped, so the handles can be dropped; a path that does not exist
    // just makes dlopen return null, which is ignored.
    static const bool done = [] {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0",
                                 "/usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0"})
            dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        return true;
    }();
    (void)done;
}

Picture readPicture(int width, int height, bool backBuffer) {
    Picture picture{width, height, {}};
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glFinish();
    // Sets the row padding the buffer size relies on, whatever the host left behind. At width 161
    // a row is 644 bytes; an alignment of 8 would pad it to 648 and write past the end of rgba.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Only for a window: GL_BACK is not a valid read buffer while a framebuffer object is bound.
    if (backBuffer) glReadBuffer(GL_BACK);
    // GL_RGBA with GL_UNSIGNED_BYTE: the one pair every context reads.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    // GL's row 0 is the bottom one, the picture's the top one: at height 120, y = 0 copies GL row
    // 119. Alpha is dropped.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + c];
    return picture;
}

GlxHost::GlxHost(int width, int height, HostProfile profile) : width_(width), height_(height) {
    keepGlDriverResident();
    Display* display = openDisplay();
    display_ = display;
    if (display == nullptr) {
        error_ = "cannot open X display";
        return;
    }
    const int configAttributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                    GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                                    GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, True,
                                    None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display, DefaultScreen(display), configAttributes, &count);
    if (configs == nullptr || count == 0) {
        error_ = "no GLX frame-buffer configuration";
        return;
    }
    // The config is a handle that stays valid after the array holding it is freed.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr) {
        error_ = "no visual for the configuration";
        return;
    }
    ::Window root = RootWindow(display, visual->screen);
    // The window needs a colormap of its own visual, which may differ from the root window's; a
    // mismatch is an X error.
    colormap_ = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes swa = {};
    swa.colormap = colormap_;
    // Asks for the MapNotify event the loop below waits for; without this mask it would block for
    // ever.
    swa.event_mask = StructureNotifyMask;
    window_ = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                            visual->visual, CWColormap | CWEventMask, &swa);
    XFree(visual);
    XMapWindow(display, window_);
    XEvent event;
    // Pixels of a window that is not mapped yet may be undefined, so nothing is drawn until the
    // server confirms this one.
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify || event.xmap.window != window_);
    const int core[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                        GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    // No version is named, so the driver picks any it offers that is compatible with the default.
    const int compatibility[] = {GLX_CONTEXT_PROFILE_MASK_ARB,
                                 GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
    context_ = glXCreateContextAttribsARB(display, config, nullptr, True,
                                          profile == HostProfile::Core33 ? core : compatibility);
    if (context_ == nullptr) {
        error_ = "glXCreateContextAttribsARB failed";
        return;
    }
    makeCurrent();
    glViewport(0, 0, width, height);
    if (profile == HostProfile::Compatibility) setFixedFunctionProjection();
}

GlxHost::~GlxHost() {
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) return;
    if (context_ != nullptr) {
        // Unbinds only this host's own context, so another host's stays current. A context
        // destroyed while current would live on until it was released.
        if (glXGetCurrentContext() == context_) glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, static_cast<GLXContext>(context_));
    }
    // The ids stay 0 until made, so a half-built host skips these.
    if (window_ != 0) XDestroyWindow(display, window_);
    if (colormap_ != 0) XFreeColormap(display, colormap_);
    XCloseDisplay(display);
}

void GlxHost::makeCurrent() {
    glXMakeCurrent(static_cast<Display*>(display_), window_, static_cast<GLXContext>(context_));
}

void GlxHost::release() { glXMakeCurrent(static_cast<Display*>(display_), None, nullptr); }

unsigned long GlxHost::destroyedWindow() const {
    auto* display = static_cast<Display*>(display_);
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8,
                                                0, 0, 0);
    XDestroyWindow(display, window);
    // Makes the server carry out both requests before the id is returned, so that the window is
    // already gone when the caller uses it.
    XSync(display, False);
    return window;
}

void GlxHost::setFixedFunctionProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with the origin at the bottom left. Needs the compatibility context
    // current, since a core profile has no matrix stacks, and leaves GL_MODELVIEW selected.
    glOrtho(0, width_, 0, height_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

EglEsHost::EglEsHost() {
    keepGlDriverResident();
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error_ = "no EGL_MESA_platform_surfaceless";
        return;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA,
                                                  EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error_ = "the surfaceless EGL display does not initialise";
        return;
    }
    // Stored only once eglInitialize has succeeded, so the destructor terminates no display that
    // failed to start.
    display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Surfaceless contexts need no surface type; a config is still asked for.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        const EGLint anyConfig[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        if (!eglChooseConfig(display, anyConfig, &config, 1, &count) || count == 0) {
            error_ = "no EGL configuration for OpenGL ES 3";
            return;
        }
    }
    // Must come before eglCreateContext: the API bound to this thread decides whether the version
    // below means OpenGL ES or desktop GL.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error_ = "eglCreateContext failed";
        return;
    }
    context_ = context;
    makeCurrent();
}

EglEsHost::~EglEsHost() {
    if (display_ == nullptr) return;
    if (context_ != nullptr) {
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    eglTerminate(display_);
}

void EglEsHost::makeCurrent() {
    // With no surface there is no default framebuffer to draw into; a HostFramebuffer has to be
    // bound first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void EglEsHost::release() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

HostFramebuffer::HostFramebuffer(int width, int height) : width_(width), height_(height) {
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A context first made current without a surface starts with an empty viewport, so without
    // this nothing would be drawn.
    glViewport(0, 0, width, height);
}

// The context that made the objects, or one sharing the renderbuffer, is not looked up here: the
// names are deleted in the current context. Framebuffer 0 is bound afterwards, not the one bound
// before construction.
HostFramebuffer::~HostFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
}
