#pragma once

#include <GL/gl.h>

// Xlib's macros (None, Bool, Status...) collide with GoogleTest, so tests see only these handles.
typedef struct _XDisplay Display;
typedef struct __GLXcontextRec* GLXContext;

#include <string>
#include <vector>

// A real X window with a GLX context, made current, whose projection maps one unit to one window
// pixel with the origin at the bottom left: what the library expects of its host.
class GlWindow {
public:
    GlWindow(int width, int height);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    Display* display() const { return display_; }
    unsigned long window() const { return window_; }
    GLXContext context() const { return context_; }
    // The window id as the library's draw calls take it.
    unsigned long handle() const { return static_cast<unsigned long>(window_); }
    void* handlePtr() const { return reinterpret_cast<void*>(window_); }
    int width() const { return width_; }
    int height() const { return height_; }

    void makeCurrent();
    // Leaves this thread with no GLX context current.
    void release();
    void setHostProjection();
    void clear(float r = 0, float g = 0, float b = 0);
    // RGB bytes, rows from the top of the window down.
    std::vector<unsigned char> readPixels();

private:
    Display* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    GLXContext context_ = nullptr;
    int width_;
    int height_;
    std::string error_;
};

struct FeedbackVertex {
    float x, y;
    float r, g, b;
};

struct FeedbackLine {
    FeedbackVertex a, b;
};

struct FeedbackPolygon {
    std::vector<FeedbackVertex> vertices;
    // Bounding box in window coordinates (origin bottom left).
    float minX() const;
    float maxX() const;
    float minY() const;
    float maxY() const;
};

// Everything that reached OpenGL between begin() and end(), in window coordinates.
class FeedbackCapture {
public:
    explicit FeedbackCapture(int capacity = 1 << 20);
    void begin();
    void end();

    std::vector<FeedbackLine> lines;
    std::vector<FeedbackPolygon> polygons;
    int bitmaps = 0;
    bool overflowed = false;

private:
    std::vector<GLfloat> buffer_;
};
