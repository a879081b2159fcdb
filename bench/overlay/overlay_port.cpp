/*
 * Feeds a port one scene at construction, then asks for that same frame on every draw() through
 * the frame number and PTS kept from the scene.
 */
#include "overlay_port.h"

#include "support/gl_window.h"

OverlayPort::OverlayPort(int port, const HeavyScene& scene)
    : port_(port), frameNo_(scene.frameNo), pts_(scene.pts), open_(KX_Open(port) == 1) {
    if (!open_) return;
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
    KX_InputCommonData(port, KX_DATATYPE_INTL, scene.objects.data(), scene.objectBufferLength(),
                       static_cast<int>(scene.frameNo));
    KX_InputCommonData(port, KX_DATATYPE_MOTION, &scene.motion, sizeof scene.motion,
                       static_cast<int>(scene.frameNo));
}

OverlayPort::~OverlayPort() {
    // After a refused open there is nothing of this object's to close.
    if (open_) KX_Close(port_);
}

void OverlayPort::draw(const GlWindow& window) const { draw(window.display(), window.handle()); }

void OverlayPort::draw(void* display, unsigned long window) const {
    KX_Draw_PTS(port_, display, window, pts_, frameNo_);
}

// Leaves pts_ and frameNo_ untouched, so later draw() calls still ask for the scene's frame.
void OverlayPort::drawFrame(const GlWindow& window, uint32_t pts, uint32_t frameNo) const {
    KX_Draw_PTS(port_, window.display(), window.handle(), pts, frameNo);
}
