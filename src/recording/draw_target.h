#pragma once

// What a draw went into, as a replay must set it up again: the drawing area's size, whether it
// was a window, a framebuffer object or the viewport, and the kind of context current.

#include "recording/call_record.h"

#include <cstdint>

namespace recording {

// A KX_Draw_PTS or KX_Draw record's body (for KX_Draw, `a` is its unused argument and `b` 0).
// Asked after the draw, on its thread: the context is still current.
void putDraw(CallRecord& record, int port, void* display, unsigned long window, uint32_t a,
             uint32_t b);

}  // namespace recording
