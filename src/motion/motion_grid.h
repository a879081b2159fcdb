#pragma once

#include "kestrix.h"

#include <cstdint>

// A motion grid covers the whole analysis space.
constexpr int32_t kMotionSpace = KX_ANALYSIS_SPACE;
constexpr int kMotionRecordSize = static_cast<int>(sizeof(RV_KX_MOTION_FULL));
constexpr size_t kMotionListMax = 10;
constexpr int32_t kMotionMaxAge = 50;
constexpr uint32_t kMotionFrameWindow = 50;
constexpr uint32_t kMotionPtsTolerance = 50;

constexpr int32_t kEmptyGrid = 0;
constexpr int32_t kUnusableGrid = -1;

// The number of cell bytes of a rows x cols grid: kEmptyGrid when the product is 0, kUnusableGrid
// for a grid that is neither stored nor drawn. Negative sizes are nonsense, and a grid finer than
// one analysis unit per cell has cells of size 0 that all pile up on the left or top edge; the
// limit also keeps a copy and a draw within 8192 x 8192 cells instead of 2^31.
inline int32_t motionCellCount(int32_t rows, int32_t cols) {
    const int64_t product = static_cast<int64_t>(rows) * cols;
    if (product == 0) return kEmptyGrid;
    if (rows < 0 || cols < 0 || rows > kMotionSpace || cols > kMotionSpace) return kUnusableGrid;
    return static_cast<int32_t>(product);
}
