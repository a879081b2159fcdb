/*
 * Asks the X server for a window's attributes and passes back its size.
 */
#include "drawer/x_window_size.h"

#include <X11/Xlib.h>

bool queryWindowSize(void* display, void* window, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    if (display == nullptr) return false;
    XWindowAttributes attributes = {};
    // The pointer's value is itself the window id; it is never dereferenced.
    const ::Window id = static_cast<::Window>(reinterpret_cast<uintptr_t>(window));
    if (XGetWindowAttributes(static_cast<Display*>(display), id, &attributes) == 0) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}
