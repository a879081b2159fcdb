#pragma once

// A window of kxreplay's own for one recorded window (or the viewport draws of one thread), with
// a GLX context of the kind the recording names where the machine makes one, else a compatibility
// context; made current on the thread that replays into it.

#include "kx_png.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

enum class ContextKind { Compatibility, Core, Es };
const char* contextKindName(ContextKind kind);

class ReplayWindow {
public:
    // `major`.`minor` is the version asked of a core or ES context (0 for the kind's least).
    ReplayWindow(Display* display, int width, int height, ContextKind kind, int major, int minor);
    ~ReplayWindow();
    ReplayWindow(const ReplayWindow&) = delete;
    ReplayWindow& operator=(const ReplayWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    // The kind the context has: the one asked for, or compatibility when that could not be had.
    ContextKind kind() const { return kind_; }
    Window window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void makeCurrent();
    // Black, and for a compatibility context the projection the library expects of its host.
    void beginFrame();
    kxpng::Image readPixels();
    void present();

private:
    GLXContext createContext(GLXFBConfig config, ContextKind kind, int major, int minor);

    Display* display_;
    Window window_ = 0;
    Colormap colormap_ = 0;
    GLXContext context_ = nullptr;
    ContextKind kind_ = ContextKind::Compatibility;
    int width_;
    int height_;
    std::string error_;
};
