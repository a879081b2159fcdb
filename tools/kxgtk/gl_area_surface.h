#pragma once

// A GtkGLArea as the player's surface: mpv draws into the framebuffer GTK bound for the render
// signal, the library draws into that framebuffer at the size of the viewport, GTK puts it on
// screen after the signal.

#include "frame_presenter.h"

#include <gtk/gtk.h>

class GlAreaSurface : public PlayerSurface {
public:
    explicit GlAreaSurface(GtkGLArea* area) : area_(area) {}

    // The area's framebuffer size, as its resize signal gives it.
    void resize(int width, int height);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void drawVideo(MpvPlayer& player) override;
    void drawOverlay(int port, uint32_t pts, uint32_t frameNo) override;
    kxpng::Image readPixels() override;
    void present() override {}

private:
    GtkGLArea* area_;
    int width_ = 0;
    int height_ = 0;
    int framebuffer_ = 0;
};
