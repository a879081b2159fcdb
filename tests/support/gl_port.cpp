/*
 * Opens a test port, applies its look and closes it once, either alone or behind a window that is
 * made before it.
 */
#include "support/gl_port.h"

PortLook wholeObjectBoxes() { return {true, false, 0, std::nullopt}; }

PortLook objectsAndMotion() { return {true, true, std::nullopt, std::nullopt}; }

PortLook wholeBoxesOfBoth() { return {true, true, 0, 0}; }

PortLook nothingEnabled() { return {false, false, std::nullopt, std::nullopt}; }

OpenPort::OpenPort(int port, const PortLook& look) : port_(port), opened_(KX_Open(port) == 1) {
    // A false flag or an unset line type makes no call and leaves the port's own default, while a
    // line type of 0 is still set because the optional holds a value.
    if (look.objects) KX_SetEnable(port_, KX_DATATYPE_INTL, 1);
    if (look.motion) KX_SetEnable(port_, KX_DATATYPE_MOTION, 1);
    if (look.objectLines) KX_SetShapeLineType(port_, KX_DATATYPE_INTL, *look.objectLines);
    if (look.motionLines) KX_SetShapeLineType(port_, KX_DATATYPE_MOTION, *look.motionLines);
}

OpenPort::~OpenPort() { close(); }

void OpenPort::close() {
    if (closed_) return;
    closed_ = true;
    KX_Close(port_);
}

GlPort::GlPort(int port, int width, int height, const PortLook& look)
    : gl_(width, height), port_(port, look) {}

std::string GlPort::error() const {
    // A window failure is reported ahead of a port failure, so the text names the earlier cause.
    if (!gl_.ok()) return gl_.error();
    return port_.ok() ? std::string() : "KX_Open(" + std::to_string(port_.id()) + ") failed";
}
