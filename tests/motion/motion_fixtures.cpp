#include "motion_fixtures.h"

#include "support/recording_drawer.h"

#include <cstring>

RV_KX_MOTION_FULL HostGrid::record() const {
    uint8_t* data = cells.empty() ? nullptr : const_cast<uint8_t*>(cells.data());
    return {frameNo, pts, rows, cols, data};
}

std::vector<uint8_t> packRecords(const std::vector<RV_KX_MOTION_FULL>& records) {
    std::vector<uint8_t> buffer(records.size() * sizeof(RV_KX_MOTION_FULL));
    if (!records.empty()) memcpy(buffer.data(), records.data(), buffer.size());
    return buffer;
}

std::vector<uint8_t> packGrids(const std::vector<HostGrid>& grids) {
    std::vector<RV_KX_MOTION_FULL> records;
    for (const auto& grid : grids) records.push_back(grid.record());
    return packRecords(records);
}

int inputGrids(CKXDataUnit& unit, const std::vector<HostGrid>& grids, int frameNo) {
    const auto buffer = packGrids(grids);
    return unit.parseKXMotionFullByPTS(buffer.data(), static_cast<int>(buffer.size()), frameNo);
}

std::vector<uint32_t> storedFrames(const CKXDataUnit& unit) {
    std::vector<uint32_t> frames;
    for (const RV_KX_MOTION_FULL* entry : unit.listMotionFull) frames.push_back(entry->nFrameNo);
    return frames;
}

std::vector<uint8_t> storedCells(const RV_KX_MOTION_FULL& entry) {
    const size_t count = static_cast<size_t>(entry.nRows) * static_cast<size_t>(entry.nCols);
    return std::vector<uint8_t>(entry.pCells, entry.pCells + count);
}

RecordingUnit::RecordingUnit(int width, int height)
    : drawer(new RecordingDrawer(width, height)), original_(unit.pDrawer) {
    unit.pDrawer = drawer;
    unit.Enable(kTypeIndexMotion, 1);
}

RecordingUnit::~RecordingUnit() {
    unit.pDrawer = original_;
    delete drawer;
}
