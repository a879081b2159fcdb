#include "log/os_log.h"
#include "motion/motion_grid.h"
#include "motion/motion_store.h"

#include <cstring>
#include <new>

void CKXMotionStore::makeCopyOfKXMotionFull(RV_KX_MOTION_FULL*& destination,
                                            const RV_KX_MOTION_FULL* source) {
    OS_OutputDebugString("Info | Enter makeCopyOfKXMotionFull.\n");
    if (source == nullptr) return;
    const int32_t count = motionCellCount(source->nRows, source->nCols);
    if (count == kUnusableGrid || (count > 0 && source->pCells == nullptr)) return;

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

void CKXMotionStore::deleteMotionFull(RV_KX_MOTION_FULL*& record) {
    OS_OutputDebugString("Info | Enter deleteMotionFull.\n");
    if (record != nullptr) {
        delete[] record->pCells;
        record->pCells = nullptr;
        delete record;
        record = nullptr;
    }
    OS_OutputDebugString("Info | Leave deleteMotionFull.\n");
}
