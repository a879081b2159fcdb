#pragma once

#include "drawer/base_drawer.h"

#include <cstddef>
#include <cstdint>

// A point of an object's track in the analysis space (y down).
struct TrackPoint {
    int32_t x, y;
};

// The track of an object of colour dwColor (byte 0 red, as the payloads') through its points,
// oldest first, placed by the boxes' mapping (sx, sy window pixels per analysis unit, cut to
// whole pixels): a polyline of `width` pixels whose newest point is opaque and whose oldest is at
// a quarter, the opacity even in between. Fewer than two points draw nothing.
void drawTrack(IBaseDrawer& drawer, const TrackPoint* points, size_t count, uint32_t dwColor,
               float width, float sx, float sy);
