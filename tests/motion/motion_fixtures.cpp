/*
 * Packs test grids into records as a host would, feeds them to a store or a port's unit, and reads
 * back what was kept. Both inputGrids overloads go through packGrids and hold the buffer for the
 * length of the call. MotionFrame joins the pick to the draw, so drawing can be checked without a
 * window.
 */
#include "motion_fixtures.h"

#include "unit/kx_data_unit.h"

#include <cstring>

RV_KX_MOTION_FULL HostGrid::record() const {
    // An empty vector's data() need not be null, so null is chosen explicitly.
    uint8_t* data = cells.empty() ? nullptr : const_cast<uint8_t*>(cells.data());
    return {frameNo, pts, rows, cols, data};
}

std::vector<uint8_t> packRecords(const std::vector<RV_KX_MOTION_FULL>& records) {
    std::vector<uint8_t> buffer(records.size() * sizeof(RV_KX_MOTION_FULL));
    // memcpy must not be given a null pointer, even for zero bytes.
    if (!records.empty()) memcpy(buffer.data(), records.data(), buffer.size());
    return buffer;
}

std::vector<uint8_t> packGrids(const std::vector<HostGrid>& grids) {
    std::vector<RV_KX_MOTION_FULL> records;
    for (const auto& grid : grids) records.push_back(grid.record());
    return packRecords(records);
}

int inputGrids(CKXMotionStore& store, const std::vector<HostGrid>& grids, int frameNo) {
    const auto buffer = packGrids(grids);
    return store.parseKXMotionFullByPTS(buffer.data(), static_cast<int>(buffer.size()), frameNo);
}

int inputGrids(CKXDataUnit& unit, const std::vector<HostGrid>& grids, int frameNo) {
    const auto buffer = packGrids(grids);
    return unit.InputData(buffer.data(), static_cast<int>(buffer.size()), kTypeIndexMotion,
                          KX_DATATYPE_MOTION, frameNo);
}

MotionList storedGrids(const CKXMotionStore& store) {
    MotionList copy;
    store.inspect([&](const MotionList& list) { copy = list; });
    return copy;
}

std::vector<uint32_t> storedFrames(const CKXMotionStore& store) {
    std::vector<uint32_t> frames;
    for (const CKXStoredGridRef& entry : storedGrids(store)) frames.push_back(entry->nFrameNo);
    return frames;
}

std::vector<uint8_t> storedCells(const RV_KX_MOTION_FULL& entry) {
    // Widened before multiplying, so the product is not formed in 32 bits. Both counts must be
    // non-negative.
    const size_t count = static_cast<size_t>(entry.nRows) * static_cast<size_t>(entry.nCols);
    return std::vector<uint8_t>(entry.pCells, entry.pCells + count);
}

MotionFrame::MotionFrame(int w, int h) : width(w), height(h), drawer(w, h) {}

bool MotionFrame::draw(uint32_t frameNo, uint32_t pts, const MotionStyle& style) {
    // Kept in a member, so the picked cells stay alive for the draw and after it.
    grid = store.pickNearestGrid(frameNo, pts);
    if (!grid) return false;
    // The cast avoids whole-number division: 800 / 8192 would be 0, not about 0.098.
    drawKXMotionFullData(drawer, style, grid->nRows, grid->nCols, grid->pCells,
                         static_cast<float>(width) / KX_ANALYSIS_SPACE,
                         static_cast<float>(height) / KX_ANALYSIS_SPACE, &grid->movingRows);
    return true;
}
