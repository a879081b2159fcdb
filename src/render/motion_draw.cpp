/*
 * Outlines a motion grid's moving cells in red through a drawer it is handed. The main function
 * validates the grid, makes and selects a pen, then walks either the listed rows or every row
 * through one lambda. That lambda passes a row to a scanner sharing a running count of outlined
 * cells, and the count reaching its limit ends the walk. The pen that was current before is put
 * back on the way out.
 */
#include "render/motion_draw.h"

#include "log/os_log.h"
#include "motion/motion_grid.h"

#include <cstddef>
#include <cstring>

namespace {

// Neighbouring cells compute their common edge from the same integer product, so their outlines
// meet exactly: cell 2's right and cell 3's left are both 3 * cellWidth * sx.
__KX_RECT cellRect(int32_t row, int32_t col, int32_t cellWidth, int32_t cellHeight, float sx,
                   float sy) {
    __KX_RECT rect;
    rect.left = static_cast<float>(col * cellWidth) * sx;
    rect.right = static_cast<float>((col + 1) * cellWidth) * sx;
    rect.top = static_cast<float>(row * cellHeight) * sy;
    rect.bottom = static_cast<float>((row + 1) * cellHeight) * sy;
    return rect;
}

// Outlines the row's moving cells until the frame's limit; false when the limit cut it short.
bool outlineRow(IBaseDrawer& drawer, const uint8_t* rowCells, int32_t row, int32_t cols,
                int32_t cellWidth, int32_t cellHeight, RECT_BOLDER_TYPE border, int32_t borderWidth,
                float sx, float sy, int32_t& outlined) {
    const uint8_t* end = rowCells + cols;
    for (const uint8_t* cell = rowCells;; ++cell) {
        // A match in the last column leaves cell equal to end on the next turn; the search length
        // is then 0 and memchr returns null, which ends the row.
        cell = static_cast<const uint8_t*>(memchr(cell, 1, static_cast<size_t>(end - cell)));
        if (cell == nullptr) return true;
        // Tested after a further moving cell is found, so a grid with exactly the limit's number
        // of cells still returns true and logs nothing.
        if (outlined == kMaxOutlinedCells) return false;
        ++outlined;
        const int32_t col = static_cast<int32_t>(cell - rowCells);
        drawer.DrawRectangleEx(cellRect(row, col, cellWidth, cellHeight, sx, sy), border,
                               borderWidth);
    }
}

}  // namespace

int32_t drawKXMotionFullData(IBaseDrawer& drawer, const MotionStyle& style, int32_t rows, int32_t cols,
                          const uint8_t* cells, float sx, float sy,
                          const std::vector<int32_t>* movingRows) {
    OS_OutputDebugString("Info | Enter drawKXMotionFullData.\n");
    // Stored grids always pass this check; it keeps the loops below in bounds for any caller.
    if (cells == nullptr || motionCellCount(rows, cols) <= 0) return 0;

    const __KX_COLOR red = drawer.MakeColor(255, 0, 0);
    __KX_PEN* pen = drawer.CreateDrawPen(0, style.lineWidth, red);
    if (pen == nullptr) return 0;  // out of memory: no outlines rather than black ones
    __KX_PEN* saved = drawer.SetDrawPen(pen);

    // These divisions need the check above to have refused zero rows or cols.
    const int32_t cellWidth = kMotionSpace / cols;
    const int32_t cellHeight = kMotionSpace / rows;
    const RECT_BOLDER_TYPE border = style.lineType == 1 ? RECT_BOLDER_CORNER : RECT_BOLDER_FULL;
    int32_t outlined = 0;
    bool beyondLimit = false;
    auto outline = [&](int32_t row) {
        // Widened before multiplying, so the offset of a late row in a large grid does not
        // overflow 32 bits.
        const uint8_t* rowCells = cells + static_cast<size_t>(row) * cols;
        beyondLimit = !outlineRow(drawer, rowCells, row, cols, cellWidth, cellHeight, border,
                                  style.lineWidth / 2, sx, sy, outlined);
    };
    if (movingRows != nullptr) {
        for (size_t i = 0; i < movingRows->size() && !beyondLimit; ++i) outline((*movingRows)[i]);
    } else {
        for (int32_t row = 0; row < rows && !beyondLimit; ++row) outline(row);
    }
    // Drawn without a port (tests), the line still counts against a gate of its own.
    static WarningGate portless;
    if (beyondLimit)
        OS_Warn(style.warnings != nullptr ? *style.warnings : portless, WarningKind::MotionCellsCut, LogAudience::Established,
                "Warn | Moving cells beyond the first %lld not outlined.\n",
                static_cast<long long>(kMaxOutlinedCells));

    // Goes before the destroy, so the drawer is not left holding a pen that is gone.
    drawer.SetDrawPen(saved);
    drawer.DestroyDrawPen(pen);
    OS_OutputDebugString("Info | Leave drawKXMotionFullData.\n");
    return outlined;
}

int32_t drawKXMotionFullData(IBaseDrawer& drawer, const MotionStyle& style,
                             const CKXStoredGrid& grid, float sx, float sy) {
    return drawKXMotionFullData(drawer, style, grid.nRows, grid.nCols, grid.pCells, sx, sy,
                                &grid.movingRows);
}
