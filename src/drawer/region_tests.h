#pragma once

#include "drawlist/draw_types.h"

#include <vector>

// 1 when the point lies strictly inside the rectangle, whichever order its members are in.
int32_t pointInRect(const __KX_RECT* rect, __KXPOINT point);

// The cross product of P0->P1 and P0->P2 truncated to an integer: its sign tells the side of the
// line P0-P1 that P2 lies on, 0 on the line.
int32_t isLeft(__KXPOINT p0, __KXPOINT p1, __KXPOINT p2);

// Winding-number test over the edges from each vertex to the next; the chain is not closed.
bool PtInPolygon(__KXPOINT point, const std::vector<__KXPOINT>& vertices);

// PtInPolygon over count points: 1 inside, 0 outside.
int32_t pointInRegion(const __KXPOINT* points, int32_t count, __KXPOINT point);
