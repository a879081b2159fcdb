#pragma once

typedef struct _XDisplay Display;

// While alive, X protocol errors on any display are counted instead of ending the process (Xlib's
// default handler exits). Lets tests hand the library a window id that does not exist.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Errors seen so far (waits for the server's answers first).
    int errors() const;

private:
    Display* display_;
    void (*previous_)();  // the host's handler, type-erased to keep Xlib out of this header
};
