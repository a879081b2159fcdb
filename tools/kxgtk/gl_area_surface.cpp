#include "gl_area_surface.h"

#include "framebuffer_pixels.h"
#include "gl_handover.h"

#include "kestrix.h"

#include <epoxy/gl.h>

void GlAreaSurface::resize(int width, int height) {
    width_ = width;
    height_ = height;
}

void GlAreaSurface::drawVideo(MpvPlayer& player) {
    // GTK's own framebuffer object, not 0: asked for at every render, as GTK may make a new one.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    framebuffer_ = bound;
    // The area's picture is composed bottom row first, as a window's framebuffer.
    player.render(framebuffer_, width_, height_, true);
}

void GlAreaSurface::drawOverlay(int port, uint32_t pts, uint32_t frameNo) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    unbindVideoState();
    glViewport(0, 0, width_, height_);
    // Only a compatibility context has a projection to set; the others draw at the viewport's size.
    if (gdk_gl_context_is_legacy(gtk_gl_area_get_context(area_))) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width_, 0, height_, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    KX_Draw_PTS(port, nullptr, 0, pts, frameNo);
}

kxpng::Image GlAreaSurface::readPixels() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    return readFramebufferPixels(width_, height_);
}
