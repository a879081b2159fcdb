#include "gl/x_window_size.h"

#include "log/os_log.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

bool queryWindowSize(void* display, void* window, int32_t* width, int32_t* height,
                     WarningGate& warnings) {
    *width = 0;
    *height = 0;
    if (display == nullptr || window == nullptr) return false;
    // Xlib's XGetWindowAttributes would hand an error to the process-wide handler, whose default
    // ends the host. xcb's checked reply keeps the error to us.
    xcb_connection_t* connection = XGetXCBConnection(static_cast<Display*>(display));
    if (connection == nullptr) return false;
    const uintptr_t handle = reinterpret_cast<uintptr_t>(window);
    // X resource ids have 29 bits: a larger handle is no window, and cut down it could be one.
    if (handle > UINT32_MAX) return false;
    const auto id = static_cast<xcb_drawable_t>(handle);
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), &error);
    if (reply == nullptr) {
        OS_Warn(warnings, WarningKind::WindowGone, LogAudience::Established,
                "Info | window 0x%lx has no size (X error %d): nothing drawn.\n",
                static_cast<unsigned long>(id), error != nullptr ? error->error_code : 0);
        std::free(error);
        return false;
    }
    *width = reply->width;
    *height = reply->height;
    std::free(reply);
    return true;
}
