#pragma once

#include "drawer/base_drawer.h"
#include "motion/motion_store.h"

#include <cstdint>
#include <vector>

class WarningGate;

// The port's motion settings the grid renderer reads, taken once per frame.
struct MotionStyle {
    int32_t lineType;  // 1 draws corner marks, any other value full outlines
    int32_t lineWidth;
    WarningGate* warnings = nullptr;  // the port's, for the line about cells not outlined
};

// A frame's draw list keeps every line until it is submitted: a grid as fine as the analysis space
// with every cell moving would need 268 million of them (over 10 GB). This many cells, 512 x 512,
// keep a frame's outlines within 1 million lines (40 MB of vertices).
constexpr int64_t kMaxOutlinedCells = int64_t{1} << 18;

// Outlines in red every cell of a rows x cols grid whose byte is 1, the grid spread over the
// whole analysis space, up to kMaxOutlinedCells of them in row order (with a log line when more
// are moving). A grid the store would not keep, or null cells, draws nothing. Returns the number
// of cells outlined. `movingRows`, when given, lists in ascending order every row holding a moving
// cell: only those rows are looked at.
int32_t drawKXMotionFullData(IBaseDrawer& drawer, const MotionStyle& style, int32_t rows, int32_t cols,
                          const uint8_t* cells, float sx, float sy,
                          const std::vector<int32_t>* movingRows = nullptr);
// A stored grid, read in place through its moving rows.
int32_t drawKXMotionFullData(IBaseDrawer& drawer, const MotionStyle& style,
                             const CKXStoredGrid& grid, float sx, float sy);
