#pragma once

#include "drawlist/draw_list.h"
#include "drawer/linux_drawer.h"

#include <cstdint>

// A port's drawer for fuzzing without OpenGL: sized as a window would be, it records the frame's
// lines, glyphs and blended shapes as the port's own drawer does, and at the frame's end checks
// the recorded list instead of submitting it. One frame each: the port is given a new one for
// every draw.
class FrameCheckDrawer : public CLinuxDrawer {
public:
    FrameCheckDrawer(int32_t width, int32_t height);

    // The size is the one given; no display is asked.
    void SetupDrawer(void* display, void* window) override;
    void CleanDrawer() override;
};

// Aborts when a recorded frame could not be handed to OpenGL as it stands: runs of a kind that do
// not tile that kind's vertex array (blended lines and triangles share one), a blended line or
// triangle run cut inside a line or triangle, a vertex that is not finite, a colour or alpha
// outside [0, 1], a line width that is not positive, a glyph's texture coordinates outside its
// page, or a glyph run sampling a page the atlas no longer holds.
void checkRecordedFrame(const CKXDrawList& list);
