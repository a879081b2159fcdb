#pragma once

// A display for the tools that open windows: the X server that DISPLAY names when it answers,
// else an Xvfb of the tool's own, started on a display number the server picks itself and stopped
// when the tool exits (or dies: the server goes with it).

#include <string>

enum class DisplayUser {
    X11,      // the tool opens its X window itself
    Toolkit,  // GTK or Qt, which take a Wayland display as well; an Xvfb started for them is
              // made theirs with GDK_BACKEND=x11 and QT_QPA_PLATFORM=xcb
};

// Makes DISPLAY usable for a window of width x height pixels, saying on standard error after
// `program` when it started a server. False with what to install or run in `error`.
bool ensureDisplay(const char* program, int width, int height, DisplayUser user,
                   std::string& error);
