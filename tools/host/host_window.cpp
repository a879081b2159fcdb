/*
 * Opens an X window with a double-buffered GLX context, keeps its size up to date from X events,
 * and sets up, reads back and swaps its frames. The constructor stops at the first failure with a
 * message in error_ and context_ still null, which is how ok() tells. The destructor then frees
 * just what was made. In a render loop, pumpEvents comes before beginFrame, so that the viewport
 * has the latest size, and readPixels before present.
 */
#include "host_window.h"

#include "framebuffer_pixels.h"

#include <X11/keysym.h>

HostWindow::HostWindow(int width, int height, const char* title) : width_(width), height_(height) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        error_ = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display_, DefaultScreen(display_), attributes);
    if (visual == nullptr) {
        error_ = "no double-buffered RGB visual with GLX";
        return;
    }
    Window root = RootWindow(display_, visual->screen);
    colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
    XSetWindowAttributes swa = {};
    swa.colormap = colormap_;
    swa.background_pixel = 0;
    // StructureNotifyMask brings the map and resize events; without it the wait for MapNotify
    // below would never end.
    swa.event_mask = StructureNotifyMask | KeyPressMask;
    window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, visual->depth, InputOutput,
                            visual->visual, CWColormap | CWEventMask | CWBackPixel, &swa);
    XStoreName(display_, window_, title);
    // A fixed size keeps saved pictures comparable; window managers may still resize.
    XSizeHints hints = {};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display_, window_, &hints);
    deleteMessage_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // Asks the window manager to send a close request as a ClientMessage. Without it, closing the
    // window would typically cut the X connection and end the program.
    XSetWMProtocols(display_, window_, &deleteMessage_, 1);
    XMapWindow(display_, window_);
    XEvent event;
    // Waits until the window is mapped before the context is made current on it. A size the window
    // manager imposes meanwhile is picked up from ConfigureNotify.
    do {
        XNextEvent(display_, &event);
        if (event.type == ConfigureNotify) {
            width_ = event.xconfigure.width;
            height_ = event.xconfigure.height;
        }
    } while (event.type != MapNotify || event.xmap.window != window_);
    context_ = glXCreateContext(display_, visual, nullptr, True);
    XFree(visual);
    if (context_ == nullptr) {
        error_ = "glXCreateContext failed";
        return;
    }
    glXMakeCurrent(display_, window_, context_);
}

HostWindow::~HostWindow() {
    if (display_ == nullptr) return;
    if (context_ != nullptr) {
        // Released first, because GLX puts off destroying a context for as long as it is current.
        glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, context_);
    }
    if (window_ != 0) XDestroyWindow(display_, window_);
    if (colormap_ != 0) XFreeColormap(display_, colormap_);
    // Under a sanitizer the connection stays open until exit: closing it unloads Mesa's driver, and
    // the sanitizers' suppressions name that module (tests/sanitizers/), which must then be mapped.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    XCloseDisplay(display_);
#endif
}

bool HostWindow::pumpEvents() {
    bool open = true;
    // XNextEvent blocks on an empty queue, so XPending is asked first. The queue is drained even
    // after a close request, which keeps the size current.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
            case ConfigureNotify:
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == deleteMessage_) open = false;
                break;
            case KeyPress: {
                // Index 0 is the key without modifiers, so Shift+Q closes the window too.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Escape || key == XK_q) open = false;
                break;
            }
            default: break;
        }
    }
    return open;
}

void HostWindow::beginFrame() {
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with the origin at the bottom left: in a 1280 x 720 window, (1280, 720)
    // is the top right corner.
    glOrtho(0, width_, 0, height_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

kxpng::Image HostWindow::readPixels() {
    // The finished frame is in the back buffer only until present swaps it; after that its
    // contents are undefined.
    glReadBuffer(GL_BACK);
    return readFramebufferPixels(width_, height_);
}

void HostWindow::present() { glXSwapBuffers(display_, window_); }
