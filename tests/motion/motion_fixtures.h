#pragma once

#include "kestrix.h"
#include "motion/motion_draw.h"
#include "unit/kx_data_unit.h"

#include <cstdint>
#include <vector>

// The motion settings of a fresh port: full outlines, line width 2.
constexpr MotionStyle kMotionPortDefaults{0, 2};

// A motion record as the host fills it, owning its cells.
struct HostGrid {
    uint32_t frameNo = 0;
    uint32_t pts = 0;
    int32_t rows = 1;
    int32_t cols = 1;
    std::vector<uint8_t> cells{1};

    // pCells is null when there are no cells.
    RV_KX_MOTION_FULL record() const;
};

// The records packed into one input buffer, as the host lays it out. The buffer points to the
// grids' cells: keep the grids alive while it is used.
std::vector<uint8_t> packRecords(const std::vector<RV_KX_MOTION_FULL>& records);
std::vector<uint8_t> packGrids(const std::vector<HostGrid>& grids);
int inputGrids(CKXDataUnit& unit, const std::vector<HostGrid>& grids, int frameNo);
std::vector<uint32_t> storedFrames(const CKXDataUnit& unit);
std::vector<uint8_t> storedCells(const RV_KX_MOTION_FULL& entry);

class RecordingDrawer;

// A unit whose drawer records the calls instead of drawing; motion drawing is enabled.
class RecordingUnit {
public:
    explicit RecordingUnit(int width = 800, int height = 600);
    ~RecordingUnit();
    RecordingUnit(const RecordingUnit&) = delete;
    RecordingUnit& operator=(const RecordingUnit&) = delete;

    CKXDataUnit unit{0};
    RecordingDrawer* drawer;

private:
    IBaseDrawer* original_;
};
