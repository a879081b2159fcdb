/*
 * Opens its own X connection, picks a double-buffered RGBA configuration, maps a window with that
 * configuration's visual and creates a 3.3 core context for it. The constructor runs these steps
 * in order and stops at the first failure with a message, so a context exists only if each step
 * before it worked. Callers check ok(), then call makeCurrent() before issuing GL calls.
 */
#pragma once

// A window of its own with a GLX 3.3 core-profile context, kept for the process: the context of
// the core-profile rows, where the programmable backend draws.
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <string>

class CoreProfileWindow {
public:
    CoreProfileWindow(int width, int height) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            fail("cannot open X display");
            return;
        }
        // The entry point belongs to a GLX extension, so it is looked up at run time; the result
        // is tested together with the configurations below.
        const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
        // Name and value pairs, ended by None, which GLX needs to find the end of the list.
        const int configAttributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                                        GLX_RGBA_BIT, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                                        GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, True, None};
        int count = 0;
        GLXFBConfig* configs =
            glXChooseFBConfig(display_, DefaultScreen(display_), configAttributes, &count);
        if (create == nullptr || configs == nullptr || count == 0) {
            fail("no GLX 3.3 core-profile configuration");
            return;
        }
        const GLXFBConfig config = configs[0];
        // Frees just the array GLX returned; the handle copied out of it stays usable for the
        // visual and the context.
        XFree(configs);
        XVisualInfo* visual = glXGetVisualFromFBConfig(display_, config);
        if (visual == nullptr) {
            fail("no visual for the core-profile configuration");
            return;
        }
        ::Window root = RootWindow(display_, visual->screen);
        XSetWindowAttributes swa = {};
        // The window's visual may differ from the root's, and X requires a colormap made for the
        // same visual, so one is created instead of inheriting the parent's.
        swa.colormap = colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
        window_ = XCreateWindow(display_, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                                visual->visual, CWColormap, &swa);
        XFree(visual);
        XMapWindow(display_, window_);
        // Waits until the server has handled the requests so far, so the window exists before the
        // context is made; False keeps queued events.
        XSync(display_, False);
        const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB,
                                  3, GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
        // The null share context means that textures and programs from other contexts are not
        // visible here.
        context_ = create(display_, config, nullptr, True, attributes);
        if (context_ == nullptr) {
            fail("glXCreateContextAttribsARB refused 3.3 core");
            return;
        }
    }
    // The context is the last thing made, so testing it covers the earlier steps too.
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    void makeCurrent() const { glXMakeCurrent(display_, window_, context_); }
    Display* display() const { return display_; }
    unsigned long window() const { return window_; }

private:
    void fail(const char* why) { error_ = why; }

    Display* display_ = nullptr;
    ::Window window_ = 0;
    Colormap colormap_ = 0;
    GLXContext context_ = nullptr;
    std::string error_;
};

// One for the process, of the bench window's size: its context keeps the glyph textures and the
// backend's objects.
const CoreProfileWindow& coreProfileWindow();
