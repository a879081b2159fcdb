#pragma once

#include "support/recording_drawer.h"
#include "unit/kx_data_unit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A unit drawing into a RecordingDrawer instead of its own for the fixture's lifetime.
struct RecordingUnit {
    explicit RecordingUnit(int width = 800, int height = 600);
    ~RecordingUnit();
    RecordingUnit(const RecordingUnit&) = delete;
    RecordingUnit& operator=(const RecordingUnit&) = delete;

    CKXDataUnit unit{1};
    RecordingDrawer drawer;

private:
    IBaseDrawer* own_;
};

// One object of the class through the unit's input, its payload zero but for the name of a face
// or goods; returns the input's result.
int inputObject(CKXDataUnit& unit, uint8_t classID, int32_t objectID, uint32_t frameNo,
                uint32_t pts, const std::string& name = "");

// One motion grid through the unit's input.
int inputGrid(CKXDataUnit& unit, uint32_t frameNo, uint32_t pts, int32_t rows, int32_t cols,
              std::vector<uint8_t> cells);

// What the unit's stores hold.
size_t historiesHeld(const CKXDataUnit& unit);
size_t goodsBatchesHeld(const CKXDataUnit& unit);
size_t gridsHeld(const CKXDataUnit& unit);
