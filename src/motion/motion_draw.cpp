/*
 * Draws the motion grid that belongs to a drawn frame. drawKXMotionFullByPTS picks the nearest
 * stored grid, works out the window pixels per analysis unit and passes both to
 * drawKXMotionFullData, which outlines the cells of value 1 in red. The pick is a bare pointer
 * taken from listMotionFull, so mutexMotion stays locked until the outlines are done.
 */
#include "log/os_log.h"
#include "motion/motion_grid.h"
#include "store/frame_match.h"
#include "unit/kx_data_unit.h"

namespace {

// The stored record nearest to the drawn PTS within the frame window; the older one on a tie.
const RV_KX_MOTION_FULL* nearestMotion(const MotionList& list, uint32_t frameNo, uint32_t pts) {
    const RV_KX_MOTION_FULL* chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const RV_KX_MOTION_FULL* entry : list) {
        if (!withinFrameWindow(entry->nFrameNo, frameNo, kMotionFrameWindow)) continue;
        const uint32_t distance = wrappedPtsDistance(entry->nPTS, pts, kMotionPtsTolerance);
        // Only a strictly nearer record replaces the choice: distances 20, 8 and 8 leave the first
        // 8 chosen. Starting best at kNoDistance lets the first match in.
        if (distance == kNoDistance || distance >= best) continue;
        chosen = entry;
        best = distance;
    }
    return chosen;
}

// Neighbours share an edge exactly: the right of column 2 and the left of column 3 both come from
// 3 * cellWidth.
__KX_RECT cellRect(int32_t row, int32_t col, int32_t cellWidth, int32_t cellHeight, float sx,
                   float sy) {
    __KX_RECT rect;
    rect.left = static_cast<float>(col * cellWidth) * sx;
    rect.right = static_cast<float>((col + 1) * cellWidth) * sx;
    rect.top = static_cast<float>(row * cellHeight) * sy;
    rect.bottom = static_cast<float>((row + 1) * cellHeight) * sy;
    return rect;
}

}  // namespace

void CKXDataUnit::drawKXMotionFullByPTS(void* /*display*/, void* window, uint32_t frameNo,
                                        uint32_t pts) {
    OS_OutputDebugString("Info | Enter drawKXMotionFullByPTS.\n");
    if (stTypeSetting[kTypeIndexMotion].enable() != 1 || pDrawer == nullptr) return;
    ZR_Guard guard(&mutexMotion);

    __KX_RECT windowRect = {};
    pDrawer->GetDrawWindowRect(window, &windowRect);
    const float sx = (windowRect.right - windowRect.left) / kMotionSpace;
    const float sy = (windowRect.bottom - windowRect.top) / kMotionSpace;

    const RV_KX_MOTION_FULL* chosen = nearestMotion(listMotionFull, frameNo, pts);
    if (chosen == nullptr) return;
    drawKXMotionFullData(chosen->nRows, chosen->nCols, chosen->pCells, sx, sy);
    OS_OutputDebugString("Info | Leave drawKXMotionFullByPTS.\n");
}

void CKXDataUnit::drawKXMotionFullData(int32_t rows, int32_t cols, const uint8_t* cells, float sx,
                                       float sy) {
    OS_OutputDebugString("Info | Enter drawKXMotionFullData.\n");
    // Stored grids always pass this check; it keeps the loops below in bounds for any caller.
    if (cells == nullptr || motionCellCount(rows, cols) <= 0 || pDrawer == nullptr) return;

    const KX_TYPE_SETTING& setting = stTypeSetting[kTypeIndexMotion];
    const __KX_COLOR red = pDrawer->MakeColor(255, 0, 0);
    const int32_t lineType = setting.lineType();
    const int32_t lineWidth = setting.lineWidth();
    __KX_PEN* pen = pDrawer->CreateDrawPen(0, lineWidth, red);
    if (pen == nullptr) return;  // out of memory: no outlines rather than black ones
    __KX_PEN* saved = pDrawer->SetDrawPen(pen);

    // The check above keeps both counts from 1 to kMotionSpace, so neither division is by zero or
    // gives a cell of size 0. Sizes are whole units: a space of 8192 in 100 columns gives cells 81
    // wide, the last ending at 8100.
    const int32_t cellWidth = kMotionSpace / cols;
    const int32_t cellHeight = kMotionSpace / rows;
    const RECT_BOLDER_TYPE border = lineType == 1 ? RECT_BOLDER_CORNER : RECT_BOLDER_FULL;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* rowCells = cells + static_cast<size_t>(row) * cols;
        for (int32_t col = 0; col < cols; ++col) {
            if (rowCells[col] != 1) continue;
            pDrawer->DrawRectangleEx(cellRect(row, col, cellWidth, cellHeight, sx, sy), border,
                                     lineWidth / 2);
        }
    }

    // The earlier pen goes back before this one is destroyed, so the drawer is not left with a
    // dead pen selected.
    pDrawer->SetDrawPen(saved);
    pDrawer->DestroyDrawPen(pen);
    OS_OutputDebugString("Info | Leave drawKXMotionFullData.\n");
}
