#include "harness.h"

#include "kestrix.h"

#include <climits>
#include <vector>

namespace {

constexpr size_t kMaxRecords = 6;
// The host must pass this many cell bytes for a grid; larger grids are narrowed to fit.
constexpr int64_t kMaxCells = 1 << 14;
const int32_t kExtremeSizes[] = {-1,    INT_MIN, INT_MAX, 8192, 8193, 65536, 46341, 32768,
                                 1000,  100,     -8192,   256,  64,   2,     1,     0};

int32_t gridSize(FuzzReader& in) {
    const uint8_t choice = in.byte();
    return choice < 0xC0 ? choice % 17 : in.pick(kExtremeSizes);
}

// Mostly 0 and 1 in a pattern the fuzzer steers; other values mark nothing.
void fillCells(FuzzReader& in, uint8_t* cells, size_t count) {
    const uint8_t seed = in.byte();
    const uint8_t other = in.byte() % 4 == 0 ? in.byte() : 0;
    for (size_t i = 0; i < count; ++i)
        cells[i] = ((i * 2654435761u + seed) >> 5) % (1 + seed % 5) == 0 ? 1 : other;
}

// A grid the host may pass gets cells of exactly its size (or null, which the library must
// refuse); a grid of no positive size, or one beyond 32 bits, gets a single byte that the library
// must not read.
RV_KX_MOTION_FULL grid(FuzzReader& in, FuzzPort& port, HostMemory& memory) {
    RV_KX_MOTION_FULL record{};
    record.nFrameNo = port.frameStamp(in);
    record.nPTS = port.ptsStamp(in);
    record.nRows = gridSize(in);
    record.nCols = gridSize(in);
    int64_t cells = static_cast<int64_t>(record.nRows) * record.nCols;
    if (record.nRows > 0 && record.nCols > 0 && cells > kMaxCells && cells <= INT_MAX) {
        record.nCols = static_cast<int32_t>(kMaxCells / record.nRows);
        cells = static_cast<int64_t>(record.nRows) * record.nCols;
    }
    const bool hostSized = record.nRows > 0 && record.nCols > 0 && cells <= kMaxCells;
    const uint8_t choice = in.byte();
    if (choice % 16 == 0) return record;  // null cells
    if (hostSized) {
        record.pCells = memory.allocate(static_cast<size_t>(cells));
        fillCells(in, record.pCells, static_cast<size_t>(cells));
    } else {
        record.pCells = memory.allocate(1);
    }
    return record;
}

void inputGrids(FuzzReader& in, FuzzPort& port) {
    port.advance(in);
    HostMemory memory;
    std::vector<RV_KX_MOTION_FULL> records(in.byte() % (kMaxRecords + 1));
    for (RV_KX_MOTION_FULL& record : records) record = grid(in, port, memory);
    port.input(in, records.data(), sizeof(RV_KX_MOTION_FULL), records.size());
}

}  // namespace

void runMotionInput(const uint8_t* data, size_t size, DrawTarget target) {
    FuzzReader in(data, size);
    FuzzPort port(target, KX_DATATYPE_MOTION);
    port.run(in, inputGrids);
}
