#pragma once

// Hosts of every kind the library meets, made with libepoxy so that one test program can hold
// GLX and EGL contexts, desktop and ES: an X window with a GLX context of a chosen profile, an EGL
// context on Mesa's surfaceless platform with no X display at all, and framebuffer objects of
// the host's own.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

enum class HostProfile { Compatibility, Core33 };

// Mesa unloads its driver when the last context goes; the sanitizers then lose the module their
// reports and suppressions name. Every host here keeps it resident; call it before making a
// context of one's own.
void keepGlDriverResident();

// RGB bytes, rows from the top down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Reads the bound read framebuffer (GL_BACK of a window, or a framebuffer object).
Picture readPicture(int width, int height, bool backBuffer);

class GlxHost {
public:
    GlxHost(int width, int height, HostProfile profile);
    ~GlxHost();
    GlxHost(const GlxHost&) = delete;
    GlxHost& operator=(const GlxHost&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    void* display() const { return display_; }
    unsigned long window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void makeCurrent();
    void release();
    // The id of a window made on this display and destroyed again.
    unsigned long destroyedWindow() const;
    // The projection a fixed-function host sets (compatibility profile only).
    void setFixedFunctionProjection();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    void* context_ = nullptr;
    int width_, height_;
    std::string error_;
};

// OpenGL ES 3 on EGL_PLATFORM_SURFACELESS_MESA: no display, no surface; draws go to a
// framebuffer object.
class EglEsHost {
public:
    EglEsHost();
    ~EglEsHost();
    EglEsHost(const EglEsHost&) = delete;
    EglEsHost& operator=(const EglEsHost&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    void makeCurrent();
    void release();

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
};

// A colour renderbuffer in a framebuffer object of the current context, bound for drawing and
// reading while it lives.
class HostFramebuffer {
public:
    HostFramebuffer(int width, int height);
    ~HostFramebuffer();
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    bool complete() const { return complete_; }
    GLuint name() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    int width_, height_;
    bool complete_ = false;
};
