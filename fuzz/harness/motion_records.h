#pragma once

#include "fuzz_reader.h"
#include "fuzz_stamps.h"
#include "host_memory.h"
#include "kestrix.h"

#include <cstdint>
#include <vector>

// Cell counts a target hands over at most: a grid the host may pass but that is larger gets fewer
// columns (and rows) to fit. Small for targets that run many inputs a second; the whole analysis
// space for the target of large grids.
constexpr int64_t kCheapGridCells = 1024;
constexpr int64_t kStoreGridCells = 8192;
constexpr int64_t kLargeGridCells = int64_t{8192} * 8192;

// The grids of one motion input as the bytes say (up to 6). A grid the library may draw gets
// cells of exactly its size, 0 and 1 in a pattern the bytes steer (or null cells, which the
// library must refuse); a grid of no positive size, or one finer than the analysis space, gets a
// single byte that the library must not read.
std::vector<RV_KX_MOTION_FULL> motionRecords(FuzzReader& in, FuzzStamps& stamps, HostMemory& memory,
                                             int64_t maxCells);
