/*
 * Builds and frees the store's own copies of motion grids. makeCopyOfKXMotionFull makes a deep
 * copy of a record, makeStoredGrid turns that into a shared grid without copying the cells again,
 * and both forms are freed through deleteLogged. No list or lock is touched here.
 */
#include "log/os_log.h"
#include "motion/motion_grid.h"
#include "motion/motion_store.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

void CKXMotionStore::makeCopyOfKXMotionFull(RV_KX_MOTION_FULL*& destination,
                                            const RV_KX_MOTION_FULL* source) {
    OS_OutputDebugString("Info | Enter makeCopyOfKXMotionFull.\n");
    if (source == nullptr) return;
    const int32_t count = motionCellCount(source->nRows, source->nCols);
    // A refused source leaves destination as it was, so a caller sets it to null first. An empty
    // grid may have null cells and still passes.
    if (count == kUnusableGrid || (count > 0 && source->pCells == nullptr)) return;

    // Zeroed, so pCells is null when deleteMotionFull runs before the cells exist.
    RV_KX_MOTION_FULL* copy = new (std::nothrow) RV_KX_MOTION_FULL{};
    if (copy == nullptr) return;
    copy->nFrameNo = source->nFrameNo;
    copy->nPTS = source->nPTS;
    copy->nRows = source->nRows;
    copy->nCols = source->nCols;
    destination = copy;
    if (count == kEmptyGrid) {
        deleteMotionFull(destination);
        return;
    }

    copy->pCells = new (std::nothrow) uint8_t[count];
    if (copy->pCells == nullptr) {
        deleteMotionFull(destination);
        return;
    }
    memcpy(copy->pCells, source->pCells, static_cast<size_t>(count));
    OS_OutputDebugString("Info | Leave makeCopyOfKXMotionFull.\n");
}

namespace {

// Frees the cells, and the record through `release`, with the log lines of deleteMotionFull.
template <typename Record, typename Release>
void deleteLogged(Record*& record, Release&& release) {
    OS_OutputDebugString("Info | Enter deleteMotionFull.\n");
    if (record != nullptr) {
        delete[] record->pCells;
        record->pCells = nullptr;
        release(record);
        record = nullptr;
    }
    OS_OutputDebugString("Info | Leave deleteMotionFull.\n");
}

// The rows holding a cell of value 1, the only value that marks motion.
std::vector<int32_t> rowsWithMotion(const RV_KX_MOTION_FULL& grid) {
    // With 3 columns, the cells 0 0 1, 2 0 0, 1 0 0 give rows 0 and 2.
    std::vector<int32_t> rows;
    const size_t cols = static_cast<size_t>(grid.nCols);
    for (int32_t row = 0; row < grid.nRows; ++row)
        if (memchr(grid.pCells + static_cast<size_t>(row) * cols, 1, cols) != nullptr)
            rows.push_back(row);
    return rows;
}

}  // namespace

void CKXMotionStore::deleteMotionFull(RV_KX_MOTION_FULL*& record) {
    deleteLogged(record, [](RV_KX_MOTION_FULL* r) { delete r; });
}

CKXStoredGridRef CKXMotionStore::makeStoredGrid(RV_KX_MOTION_FULL*& copy) {
    CKXStoredGridRef stored;
    try {
        // The row list and the new grid may both throw, so they come before the cells change
        // hands: the handler then still finds copy whole.
        std::vector<int32_t> moving = rowsWithMotion(*copy);
        auto* grid = new CKXStoredGrid{};
        static_cast<RV_KX_MOTION_FULL&>(*grid) = *copy;
        grid->movingRows = std::move(moving);
        // The cells are the grid's from here on; the record's shell goes without them.
        copy->pCells = nullptr;
        delete copy;
        copy = nullptr;
        // If reset cannot allocate, it runs the deleter on grid itself; copy is null by then, so
        // the handler frees nothing twice.
        stored.reset(grid, [](CKXStoredGrid* last) {
            deleteLogged(last, [](CKXStoredGrid* shell) { delete shell; });
        });
    } catch (const std::bad_alloc&) {
        deleteMotionFull(copy);
    }
    return stored;
}
