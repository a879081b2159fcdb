/*
 * Opens an X window with a GLX context and gives back what OpenGL drew, either as pixels or as the
 * primitives that feedback mode reports. The constructor stops at the first step that fails,
 * leaving a message in error_ and context_ null, so ok() has to be checked before drawing.
 * Feedback capture needs a current context: begin() switches OpenGL to a mode that rasterises
 * nothing, and end() switches back and decodes the buffer.
 */
#include "gl_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// A busy X server refuses connections now and then (EAGAIN on its socket); try again a little.
Display* openDisplay() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        // Without DISPLAY another attempt cannot help, so the wait of about two seconds (100 times
        // 20 ms) is kept for a server that is named but busy.
        if (std::getenv("DISPLAY") == nullptr) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// Mesa unloads its driver when the last context goes, and leak reports from an unloaded module
// cannot be told apart from ours. Keeping the driver resident lets the sanitizer name it.
void keepGlDriverResident() {
    // The static initialiser runs once per process, however many windows are made. The handles are
    // dropped because RTLD_NODELETE keeps the libraries loaded, and a path that does not exist is
    // simply passed over.
    static const bool done = [] {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0"})
            dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        return true;
    }();
    (void)done;
}

}  // namespace

GlWindow::GlWindow(int width, int height) : width_(width), height_(height) {
    keepGlDriverResident();
    display_ = openDisplay();
    if (display_ == nullptr) {
        error_ = "cannot open X display (is DISPLAY set?)";
        return;
    }
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display_, DefaultScreen(display_), attributes);
    if (visual == nullptr) {
        error_ = "no RGBA double-buffered GLX visual";
        return;
    }
    ::Window root = RootWindow(display_, visual->screen);
    colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
    XSetWindowAttributes swa = {};
    swa.colormap = colormap_;
    swa.event_mask = StructureNotifyMask;
    window_ = XCreateWindow(display_, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                            visual->visual, CWColormap | CWEventMask, &swa);
    XMapWindow(display_, window_);
    XEvent event;
    // Drawing before the window is mapped can be lost, so wait for its MapNotify. That event
    // arrives only because StructureNotifyMask was selected above; without it this loop would not
    // end.
    do {
        XNextEvent(display_, &event);
    } while (event.type != MapNotify || event.xmap.window != window_);
    context_ = glXCreateContext(display_, visual, nullptr, True);
    XFree(visual);
    if (context_ == nullptr) {
        error_ = "glXCreateContext failed";
        return;
    }
    makeCurrent();
    setHostProjection();
}

GlWindow::~GlWindow() {
    // Without a display nothing else was created. Otherwise the context is detached before it is
    // destroyed, and the display closes last because the other calls need it.
    if (display_ == nullptr) return;
    if (context_ != nullptr) {
        if (glXGetCurrentContext() == context_) glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, context_);
    }
    if (window_ != 0) XDestroyWindow(display_, window_);
    if (colormap_ != 0) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

void GlWindow::makeCurrent() { glXMakeCurrent(display_, window_, context_); }

void GlWindow::release() { glXMakeCurrent(display_, None, nullptr); }

void GlWindow::setHostProjection() {
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, 0, height_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GlWindow::clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<unsigned char> GlWindow::readPixels() {
    glFinish();
    std::vector<unsigned char> bottomUp(static_cast<size_t>(width_) * height_ * 3);
    // The default alignment of 4 pads rows: a width of 5 gives 15 bytes, padded to 16, which would
    // overrun the buffer sized for tight rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds what was drawn without a swap.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width_) * 3;
    // OpenGL delivers the bottom row first; with height 3, row 0 of the result comes from row 2.
    for (int y = 0; y < height_; ++y)
        std::copy_n(&bottomUp[(height_ - 1 - y) * row], row, &topDown[y * row]);
    return topDown;
}

float FeedbackPolygon::minX() const {
    // at() throws for a polygon without vertices, so the bounds exist only for a filled one.
    float v = vertices.at(0).x;
    for (const auto& p : vertices) v = std::min(v, p.x);
    return v;
}
float FeedbackPolygon::maxX() const {
    float v = vertices.at(0).x;
    for (const auto& p : vertices) v = std::max(v, p.x);
    return v;
}
float FeedbackPolygon::minY() const {
    float v = vertices.at(0).y;
    for (const auto& p : vertices) v = std::min(v, p.y);
    return v;
}
float FeedbackPolygon::maxY() const {
    float v = vertices.at(0).y;
    for (const auto& p : vertices) v = std::max(v, p.y);
    return v;
}

FeedbackCapture::FeedbackCapture(int capacity) : buffer_(capacity) {}

void FeedbackCapture::begin() {
    lines.clear();
    polygons.clear();
    bitmaps = 0;
    overflowed = false;
    // OpenGL needs the buffer before it enters feedback mode, and writes to this memory until
    // end().
    glFeedbackBuffer(static_cast<GLsizei>(buffer_.size()), GL_3D_COLOR, buffer_.data());
    glRenderMode(GL_FEEDBACK);
}

void FeedbackCapture::end() {
    // Leaving feedback mode returns the number of values written, or a negative number when they
    // did not fit. In that case nothing is decoded and the lists stay empty.
    const GLint count = glRenderMode(GL_RENDER);
    if (count < 0) {
        overflowed = true;
        return;
    }
    // GL_3D_COLOR in RGBA mode: x, y, z, then r, g, b, a per vertex.
    auto vertexAt = [&](GLint i) {
        // Skips z at i + 2 and alpha at i + 6.
        return FeedbackVertex{buffer_[i], buffer_[i + 1], buffer_[i + 3], buffer_[i + 4],
                              buffer_[i + 5]};
    };
    const GLint stride = 7;
    GLint i = 0;
    while (i < count) {
        const GLint token = static_cast<GLint>(buffer_[i++]);
        switch (token) {
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                lines.push_back({vertexAt(i), vertexAt(i + stride)});
                i += 2 * stride;
                break;
            case GL_POLYGON_TOKEN: {
                // A polygon states its vertex count first: a triangle is the token, 3, and then 21
                // values.
                const GLint n = static_cast<GLint>(buffer_[i++]);
                FeedbackPolygon polygon;
                for (GLint k = 0; k < n; ++k) polygon.vertices.push_back(vertexAt(i + k * stride));
                polygons.push_back(polygon);
                i += n * stride;
                break;
            }
            case GL_POINT_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                // These tokens carry a single vertex, which has to be stepped over to reach the
                // next token.
                i += stride;
                break;
            case GL_BITMAP_TOKEN:
                ++bitmaps;
                i += stride;
                break;
            case GL_PASS_THROUGH_TOKEN:
                i += 1;
                break;
            default:
                i = count;  // unknown token: stop rather than misread
                break;
        }
    }
}
