#pragma once

#include "store/frame_tracking.h"

#include <atomic>
#include <cstdint>

// The port's tracking setting, as KX_IOCTL_SET_TRACKING leaves it. Flags and gap share one atomic
// word, so that a draw on another thread sees both of one call or both of the one before.
class TrackingOption {
public:
    struct Values {
        uint32_t flags;      // known bits only
        uint32_t maxGapPts;  // as set: 0 stands for the default gap
    };

    void set(uint32_t flags, uint32_t maxGapPts);
    Values get() const;
    // What the selection of the next frame is told.
    FrameTracking forFrame() const;

private:
    std::atomic<uint64_t> packed_{0};  // flags in the high half, the gap in the low half
};
