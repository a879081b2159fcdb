#pragma once

// The --stats line: what the host's port did in its last draw (KX_IOCTL_GET_FRAME_STATS), drawn
// at the window's top left by the library itself. A second port is given one face each frame,
// with no box and no label rows, whose name band carries the line; the band is drawn with the
// library's own text over a plate.

#include "host_session.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

class StatsLine {
public:
    // `port` is the host's port whose draws are reported; `ownPort` the one that draws the line.
    StatsLine(int port, int ownPort);
    bool open() const { return session_.open(); }

    // Right after the host's KX_Draw_PTS of the frame, with the same stamps.
    void draw(Display* display, Window window, int width, int height, uint32_t pts,
              uint32_t frame);

    // The line's text for the port's last draw.
    static std::string describe(int port);

private:
    int port_;
    int ownPort_;
    PortSession session_;
};
