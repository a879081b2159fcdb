#pragma once

#include <cstdint>

// Width and height of an X window as Xlib reports them. False (and 0 x 0) when the display is null
// or the query fails.
bool queryWindowSize(void* display, void* window, int32_t* width, int32_t* height);
