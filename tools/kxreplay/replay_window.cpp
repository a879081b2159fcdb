/*
 * Makes a fixed-size X window with a GLX context in it and carries it through the steps of a
 * frame. The constructor picks a framebuffer configuration, creates a window with the matching
 * visual, waits until it is mapped and then makes the context, falling back to a compatibility
 * one. A frame then runs makeCurrent, beginFrame, the drawing, readPixels if the pixels are
 * wanted, and present. The display is borrowed and must stay open until the destructor has run. If
 * construction stops early, context_ stays null, ok() is false and error() says why.
 */
#include "replay_window.h"

#include "framebuffer_pixels.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// GLX_ARB_create_context and its profile and ES extensions.
constexpr int kContextMajor = 0x2091;
constexpr int kContextMinor = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kCoreProfile = 0x1;
constexpr int kEs2Profile = 0x4;

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// Context creation that fails answers with an X error: caught here instead of ending the tool.
bool gCreateFailed = false;
// The handler and its flag belong to the whole process, so two contexts must not be created at the
// same time. The replayer creates its windows within a call's turn, which keeps them apart.
int ignoreCreateError(Display*, XErrorEvent*) {
    gCreateFailed = true;
    return 0;
}

}  // namespace

const char* contextKindName(ContextKind kind) {
    switch (kind) {
        case ContextKind::Compatibility: return "compatibility";
        case ContextKind::Core: return "core";
        case ContextKind::Es: return "ES";
    }
    return "?";
}

ReplayWindow::ReplayWindow(Display* display, int width, int height, ContextKind kind, int major,
                           int minor)
    : display_(display), width_(width), height_(height) {
    // Double buffering is required because readPixels takes its picture from the back buffer.
    const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                              GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display_, DefaultScreen(display_), attributes, &count);
    if (configs == nullptr || count == 0) {
        error_ = "no double-buffered RGB framebuffer configuration with GLX";
        return;
    }
    // XFree releases the array alone, so the handle is copied out first and stays usable.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display_, config);
    if (visual == nullptr) {
        error_ = "no visual for the GLX configuration";
        return;
    }
    const Window root = RootWindow(display_, visual->screen);
    // The visual may differ from the root window's, and X refuses a window whose colormap does not
    // belong to its visual.
    colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
    XSetWindowAttributes swa = {};
    swa.colormap = colormap_;
    swa.background_pixel = 0;
    // Without this mask the MapNotify awaited below would never be delivered.
    swa.event_mask = StructureNotifyMask;
    window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, visual->depth, InputOutput,
                            visual->visual, CWColormap | CWEventMask | CWBackPixel, &swa);
    XStoreName(display_, window_, "kxreplay");
    XSizeHints hints = {};
    // Equal least and greatest sizes ask the window manager to leave the size alone, so that
    // width_ and height_ stay true.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display_, window_, &hints);
    XMapWindow(display_, window_);
    XEvent event;
    // Blocks until the window is on the screen; other events that arrive meanwhile are dropped.
    do {
        XNextEvent(display_, &event);
    } while (event.type != MapNotify || event.xmap.window != window_);
    XFree(visual);

    context_ = createContext(config, kind, major, minor);
    kind_ = kind;
    // kind_ changes along with the fallback, so that beginFrame sets up what the actual context
    // needs and callers can see the difference.
    if (context_ == nullptr && kind != ContextKind::Compatibility) {
        context_ = createContext(config, ContextKind::Compatibility, 0, 0);
        kind_ = ContextKind::Compatibility;
    }
    if (context_ == nullptr) error_ = "no GLX context could be made";
}

GLXContext ReplayWindow::createContext(GLXFBConfig config, ContextKind kind, int major,
                                       int minor) {
    // The context a legacy host gets: the highest compatibility version the driver has.
    if (kind == ContextKind::Compatibility)
        return glXCreateNewContext(display_, config, GLX_RGBA_TYPE, nullptr, True);
    const auto create = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (create == nullptr) return nullptr;
    // The values sit at indexes 1, 3 and 5, where the branches below overwrite them. As it stands,
    // the list asks for core 3.2.
    int attributes[] = {kContextMajor, 3, kContextMinor, 2, kContextProfileMask, kCoreProfile, None};
    if (kind == ContextKind::Core && major >= 3) {
        attributes[1] = major;
        // Core profiles begin at 3.2: a recorded 3.1 is raised to 3.2, 4.0 stays, and 2.1 never
        // gets here and keeps the default.
        attributes[3] = major == 3 && minor < 2 ? 2 : minor;
    } else if (kind == ContextKind::Es) {
        // An ES version below 3 becomes 3.0, while 3.1 stays as it is.
        attributes[1] = major >= 3 ? major : 3;
        attributes[3] = major >= 3 ? minor : 0;
        attributes[5] = kEs2Profile;
    }
    // Errors from earlier requests are brought in first, so that they reach the previous handler
    // and are not taken for a failed context.
    XSync(display_, False);
    gCreateFailed = false;
    const auto previous = XSetErrorHandler(ignoreCreateError);
    GLXContext context = create(display_, config, nullptr, True, attributes);
    // The server's error arrives later than the call returns; waiting for it here keeps it within
    // reach of the temporary handler.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (gCreateFailed && context != nullptr) {
        glXDestroyContext(display_, context);
        context = nullptr;
    }
    return context;
}

ReplayWindow::~ReplayWindow() {
    if (context_ != nullptr) {
        // GLX puts off destroying a context that is still current, so it is released first.
        if (glXGetCurrentContext() == context_) glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, context_);
    }
    if (window_ != 0) XDestroyWindow(display_, window_);
    if (colormap_ != 0) XFreeColormap(display_, colormap_);
    XSync(display_, False);
}

void ReplayWindow::makeCurrent() {
    if (glXGetCurrentContext() != context_) glXMakeCurrent(display_, window_, context_);
}

void ReplayWindow::beginFrame() {
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The matrix calls below do not exist in core and ES contexts.
    if (kind_ != ContextKind::Compatibility) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the lower left, so in a 640x480 window x runs from
    // 0 to 640 and y from 0 to 480.
    glOrtho(0, width_, 0, height_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Must come before present(): a swap leaves the contents of the back buffer undefined.
kxpng::Image ReplayWindow::readPixels() {
    glReadBuffer(GL_BACK);
    return readFramebufferPixels(width_, height_);
}

void ReplayWindow::present() { glXSwapBuffers(display_, window_); }
