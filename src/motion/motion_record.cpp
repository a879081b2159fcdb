/*
 * Makes and frees the store's own copies of the host's motion grids. makeCopyOfKXMotionFull checks
 * the size, copies the cells, lists the rows with a moving cell and hands the result over as a
 * shared pointer whose deleter is deleteMotionFull.
 */
#include "log/os_log.h"
#include "motion/motion_grid.h"
#include "motion/motion_store.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

// The cell pointer starts as null, so a stored grid never points into the host's buffer.
CKXStoredGrid::CKXStoredGrid(const RV_KX_MOTION_FULL& source)
    : RV_KX_MOTION_FULL{source.nFrameNo, source.nPTS, source.nRows, source.nCols, nullptr} {}

void CKXStoredGrid::copyCells(const uint8_t* cells, size_t count) {
    cells_.assign(cells, cells + count);
    // Set only after assign has succeeded; cells_ must not be resized afterwards, or this pointer
    // would dangle.
    pCells = cells_.data();
}

void CKXStoredGrid::findMovingRows() {
    if (pCells == nullptr) return;
    std::vector<int32_t> rows;
    const size_t cols = static_cast<size_t>(nCols);
    // Only the exact value 1 counts: rows {0,0,1} and {0,2,0} list row 0 alone.
    for (int32_t row = 0; row < nRows; ++row)
        if (memchr(pCells + static_cast<size_t>(row) * cols, 1, cols) != nullptr)
            rows.push_back(row);
    movingRows = std::move(rows);
}

namespace {

struct GridRelease {
    void operator()(const CKXStoredGrid* grid) const { CKXMotionStore::deleteMotionFull(grid); }
};

}  // namespace

CKXStoredGridRef CKXMotionStore::makeCopyOfKXMotionFull(const RV_KX_MOTION_FULL* source) {
    OS_OutputDebugString("Info | Enter makeCopyOfKXMotionFull.\n");
    if (source == nullptr) return nullptr;
    const int32_t count = motionCellCount(source->nRows, source->nCols);
    if (count == kUnusableGrid || (count > 0 && source->pCells == nullptr)) return nullptr;

    // Released through deleteMotionFull from here on, with its log lines: an empty grid too, which
    // draws nothing and goes at once.
    std::unique_ptr<CKXStoredGrid, GridRelease> copy(new (std::nothrow) CKXStoredGrid(*source));
    if (copy == nullptr || count == kEmptyGrid) return nullptr;
    try {
        copy->copyCells(source->pCells, static_cast<size_t>(count));
        OS_OutputDebugString("Info | Leave makeCopyOfKXMotionFull.\n");
        // Needs pCells, so it must follow copyCells.
        copy->findMovingRows();
        // Should the shared count not be made, the copy stays with `copy` and goes with it.
        return CKXStoredGridRef(std::move(copy));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// May run while the store's mutex is held, as when an old grid is erased, so it must not lock the
// store.
void CKXMotionStore::deleteMotionFull(const CKXStoredGrid* grid) {
    OS_OutputDebugString("Info | Enter deleteMotionFull.\n");
    delete grid;
    OS_OutputDebugString("Info | Leave deleteMotionFull.\n");
}
