#pragma once

#include "kestrix.h"
#include "render/motion_draw.h"
#include "motion/motion_store.h"
#include "support/recording_drawer.h"

#include <cstdint>
#include <vector>

class CKXDataUnit;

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
int inputGrids(CKXMotionStore& store, const std::vector<HostGrid>& grids, int frameNo);
// Through a port's input, for the tests that draw with the port.
int inputGrids(CKXDataUnit& unit, const std::vector<HostGrid>& grids, int frameNo);

// A copy of the store's list, taken under its lock; the records stay the store's.
MotionList storedGrids(const CKXMotionStore& store);
std::vector<uint32_t> storedFrames(const CKXMotionStore& store);
std::vector<uint8_t> storedCells(const RV_KX_MOTION_FULL& entry);

// A store and a recording drawer for a window of the given size: a frame's grid is picked and
// drawn as the port draws it, scaled to the window.
struct MotionFrame {
    explicit MotionFrame(int width = 800, int height = 600);

    // False when no grid is picked, and nothing is drawn then.
    bool draw(uint32_t frameNo, uint32_t pts, const MotionStyle& style = kMotionPortDefaults);

    const int width;
    const int height;
    CKXMotionStore store;
    RecordingDrawer drawer;
    CKXStoredGridRef grid;
};
