#pragma once

// What an X server shows of a program's window, and closing it as a user would.

#include "kx_png.h"

#include <string>

// The largest viewable top-level window on the display's screen, its contents as shown, RGB.
// Empty (0 x 0) when there is none. On a server of the test's own that is the program's window.
kxpng::Image grabTopWindow(const std::string& display);

// Asks the largest viewable top-level window to close (WM_DELETE_WINDOW, as a window manager
// does when the user closes it). False when there is no such window.
bool closeTopWindow(const std::string& display);
