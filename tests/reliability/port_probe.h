#pragma once

#include "registry/kx_data.h"
#include "support/gl_window.h"
#include "unit/kx_data_unit.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

// What a port's stores hold, read under their locks.
struct StoredCounts {
    size_t objects = 0;       // histories holding at least one entry
    size_t entries = 0;       // entries of all histories
    size_t goodsBatches = 0;
    size_t goodsRecords = 0;
    size_t grids = 0;
    bool operator==(const StoredCounts& o) const {
        return objects == o.objects && entries == o.entries && goodsBatches == o.goodsBatches &&
               goodsRecords == o.goodsRecords && grids == o.grids;
    }
};
void PrintTo(const StoredCounts& counts, std::ostream* os);

StoredCounts storedOn(int port);

// Runs `inspect` on the port's unit with a reference held, and releases it after.
template <typename Inspect>
void withUnit(int port, Inspect&& inspect) {
    CKXDataUnit* unit = CKXData::instance()->getUnit(port);
    if (unit == nullptr) return;
    inspect(*unit);
    unit->release();
}

// Full outlines for objects and motion cells, both types drawn: one box is four lines.
void drawFullBoxes(int port);

// The lines of one KX_Draw_PTS in feedback mode, told apart by colour.
struct DrawnLines {
    int object = 0;  // green: object boxes
    int motion = 0;  // red: motion cells
    int other = 0;
};
DrawnLines drawAndCount(GlWindow& gl, int port, uint32_t pts, uint32_t frameNo);
