#pragma once

#include "drawer/base_drawer.h"

#include <cstdint>

// The port's motion settings the grid renderer reads, taken once per frame.
struct MotionStyle {
    int32_t lineType;  // 1 draws corner marks, any other value full outlines
    int32_t lineWidth;
};

// Outlines in red every cell of a rows x cols grid whose byte is 1, the grid spread over the
// whole analysis space. A grid the store would not keep, or null cells, draws nothing. Returns
// the number of cells outlined.
int32_t drawKXMotionFullData(IBaseDrawer& drawer, const MotionStyle& style, int32_t rows, int32_t cols,
                          const uint8_t* cells, float sx, float sy);
