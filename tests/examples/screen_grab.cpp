/*
 * Reads the pixels of a program's window from an X server, or asks that window to close. Each call
 * opens its own connection, which the DisplayPtr closes on every return path, and picks its window
 * with largestViewable. A return of 0 from there becomes an empty image in grabTopWindow and false
 * in closeTopWindow.
 */
#include "screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayPtr open(const std::string& name) { return {XOpenDisplay(name.c_str()), &XCloseDisplay}; }

// Writes width and height only when it takes a window, so callers test for 0 before using them. Of
// equally large windows the first listed stays.
Window largestViewable(Display* d, int* width, int* height) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr, best = 0;
    unsigned count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    long bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        // InputOnly windows have no pixels to read. The area is computed as long, before it could
        // overflow an int.
        if (a.c_class != InputOutput || long{a.width} * a.height <= bestArea) continue;
        bestArea = long{a.width} * a.height;
        best = children[i];
        *width = a.width;
        *height = a.height;
    }
    if (children) XFree(children);
    return best;
}

// A channel of a TrueColor pixel by its mask.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    // Scales the channel to 0..255. With mask 0xF800 the shift is 11 and the mask becomes 31, so a
    // full channel gives 31 * 255 / 31 = 255. A zero mask gives 0.
    return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
}

}  // namespace

kxpng::Image grabTopWindow(const std::string& display) {
    kxpng::Image image;
    DisplayPtr d = open(display);
    if (!d) return image;
    int width = 0, height = 0;
    const Window w = largestViewable(d.get(), &width, &height);
    if (w == 0) return image;
    XImage* x = XGetImage(d.get(), w, 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (x == nullptr) return image;
    image.width = width;
    image.height = height;
    // Three bytes a pixel, rows from the top without padding, so one running pointer fills it all.
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < height; ++y)
        for (int xx = 0; xx < width; ++xx) {
            // XGetPixel deals with the image's byte order and depth, and the masks come from the
            // same image.
            const unsigned long p = XGetPixel(x, xx, y);
            *out++ = channel(p, x->red_mask);
            *out++ = channel(p, x->green_mask);
            *out++ = channel(p, x->blue_mask);
        }
    XDestroyImage(x);
    return image;
}

bool closeTopWindow(const std::string& display) {
    DisplayPtr d = open(display);
    if (!d) return false;
    int width = 0, height = 0;
    const Window w = largestViewable(d.get(), &width, &height);
    if (w == 0) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // Format 32 means the data is read as longs, with the protocol's atom in the first.
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(d.get(), w, False, NoEventMask, &e);
    // Gets the request to the server before the connection closes. True therefore means asked, not
    // closed.
    XSync(d.get(), False);
    return true;
}
