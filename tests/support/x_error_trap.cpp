/*
 * Swaps in an Xlib error handler that counts, and puts the old one back on destruction. Xlib
 * reports errors late, so XSync at each boundary assigns them to the handler in force when the
 * requests were sent.
 */
#include "x_error_trap.h"

#include <X11/Xlib.h>

namespace {

// Shared by all traps because an Xlib handler takes no user data; constructing a trap resets it.
int trappedErrors = 0;

int countError(Display*, XErrorEvent*) {
    ++trappedErrors;
    return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    trappedErrors = 0;
    previous_ = reinterpret_cast<void (*)()>(XSetErrorHandler(countError));
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

int XErrorTrap::errors() const {
    XSync(display_, False);
    return trappedErrors;
}
