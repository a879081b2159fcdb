#pragma once

#include <cstdint>

class WarningGate;

// Width and height of an X window as the X server reports them. False (and 0 x 0) when the
// display is null, the window 0, or the window cannot be measured (destroyed, not a window): the
// error comes back with the reply and never reaches the host's Xlib error handler.
bool queryWindowSize(void* display, void* window, int32_t* width, int32_t* height,
                     WarningGate& warnings);
