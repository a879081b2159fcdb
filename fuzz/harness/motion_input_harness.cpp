/*
 * Feeds motion grids to a port of the MOTION data type, with the same session at two limits on
 * cells per grid.
 */
#include "harness.h"

#include "fuzz_port.h"
#include "kestrix.h"
#include "motion_records.h"

namespace {

class MotionPort : public FuzzPort {
public:
    explicit MotionPort(int64_t maxCells) : FuzzPort(KX_DATATYPE_MOTION), maxCells_(maxCells) {}

private:
    void input(FuzzReader& in) override {
        stamps_.advance(in);
        // Owns the cells the records point at, so it must outlive the handover below.
        HostMemory memory;
        const std::vector<RV_KX_MOTION_FULL> records =
            motionRecords(in, stamps_, memory, maxCells_);
        handOverRecords(in, records.data(), sizeof(RV_KX_MOTION_FULL), records.size());
    }

    // Caps the cells of one grid, and with them the time spent filling and drawing it.
    const int64_t maxCells_;
};

}  // namespace

void runMotionInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    MotionPort(kCheapGridCells).run(in);
}

void runMotionLarge(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    MotionPort(kLargeGridCells).run(in);
}
