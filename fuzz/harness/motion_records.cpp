/*
 * Turns fuzz bytes into the grids of one motion input. For each record, grid draws the stamps and
 * size, shrinks a usable size to the caller's cell limit, then allocates and fills the cells. The
 * cells belong to the caller's HostMemory, which must outlive the records.
 */
#include "motion_records.h"

#include "motion/motion_grid.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kMaxRecords = 6;
// Includes sizes whose products overflow 32 bits: 46341 squared is just above INT_MAX, and 65536
// squared wraps to 0.
const int32_t kExtremeSizes[] = {-1,   INT_MIN, INT_MAX, 8192, 8193, 65536, 46341, 32768,
                                 1000, 100,     -8192,   256,  64,   2,     1,     0};

int32_t gridSize(FuzzReader& in) {
    const uint8_t choice = in.byte();
    // Three quarters of the choices give 0 to 16, the rest an extreme.
    return choice < 0xC0 ? choice % 17 : in.pick(kExtremeSizes);
}

// Mostly 0 and 1 in a pattern the fuzzer steers; other values mark nothing. One row of the
// pattern is made and repeated, so that a grid of the whole analysis space fills quickly.
void fillCells(FuzzReader& in, uint8_t* cells, int32_t rows, int32_t cols) {
    const uint8_t seed = in.byte();
    const uint8_t other = in.byte() % 4 == 0 ? in.byte() : 0;
    const size_t width = static_cast<size_t>(cols);
    // 1 to 5: a period of 1 marks every cell, and longer ones mark fewer.
    const size_t period = 1 + seed % 5;
    for (size_t i = 0; i < width; ++i)
        cells[i] = ((i * 2654435761u + seed) >> 5) % period == 0 ? 1 : other;
    // Rows shift by one cell, so that columns differ as well.
    for (int32_t row = 1; row < rows; ++row) {
        uint8_t* line = cells + static_cast<size_t>(row) * width;
        // The last cell of the row above wraps to the front, so 1 0 0 is followed by 0 1 0. With
        // one column the copy is empty and the cell repeats.
        std::memcpy(line + 1, line - width, width - 1);
        line[0] = line[-1];
    }
}

RV_KX_MOTION_FULL grid(FuzzReader& in, FuzzStamps& stamps, HostMemory& memory, int64_t maxCells) {
    RV_KX_MOTION_FULL record{};
    record.nFrameNo = stamps.frame(in);
    record.nPTS = stamps.pts(in);
    record.nRows = gridSize(in);
    record.nCols = gridSize(in);
    const bool usable = record.nRows > 0 && record.nCols > 0 && record.nRows <= kMotionSpace &&
                        record.nCols <= kMotionSpace;
    // Multiplied in 64 bits, since the sizes may be extremes.
    int64_t cells = static_cast<int64_t>(record.nRows) * record.nCols;
    if (usable && cells > maxCells) {
        // Rows are cut first and columns take what is left: with a limit of 1024, 100 by 8192
        // becomes 100 by 10, and 8192 by 8192 becomes 1024 by 1.
        record.nRows = static_cast<int32_t>(std::min<int64_t>(record.nRows, maxCells));
        record.nCols = static_cast<int32_t>(std::max<int64_t>(1, maxCells / record.nRows));
        cells = static_cast<int64_t>(record.nRows) * record.nCols;
    }
    const bool hostSized = usable;
    const uint8_t choice = in.byte();
    if (choice % 16 == 0) return record;  // null cells
    if (hostSized) {
        record.pCells = memory.allocate(static_cast<size_t>(cells));
        fillCells(in, record.pCells, record.nRows, record.nCols);
    } else {
        record.pCells = memory.allocate(1);
    }
    return record;
}

}  // namespace

std::vector<RV_KX_MOTION_FULL> motionRecords(FuzzReader& in, FuzzStamps& stamps, HostMemory& memory,
                                             int64_t maxCells) {
    std::vector<RV_KX_MOTION_FULL> records(in.byte() % (kMaxRecords + 1));
    for (RV_KX_MOTION_FULL& record : records) record = grid(in, stamps, memory, maxCells);
    return records;
}
