#pragma once

// The player's side of the contract: an X window with a GLX context, made current, and the
// projection the library expects (one unit per pixel, origin at the bottom left).

#include "kx_png.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

class HostWindow {
public:
    HostWindow(int width, int height, const char* title);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    Display* display() const { return display_; }
    Window window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Handles what the window manager and the user sent; false once the window is to close.
    bool pumpEvents();
    // Viewport and projection for the window's current size, both matrices reset.
    void beginFrame();
    kxpng::Image readPixels();
    void present();

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    Colormap colormap_ = 0;
    GLXContext context_ = nullptr;
    Atom deleteMessage_ = 0;
    int width_;
    int height_;
    std::string error_;
};
