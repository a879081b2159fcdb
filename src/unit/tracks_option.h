#pragma once

#include "kestrix.h"

#include <atomic>
#include <cstdint>

// How a frame draws tracks, read once a frame.
struct TrackLook {
    bool on = false;
    bool centre = false;      // the box's centre rather than its bottom centre
    uint32_t maxPoints = 20;  // of the polyline, the interpolated end among them
    float lineWidth = 2.0f;
};

// The port's KX_TRACKS as KX_IOCTL_SET_TRACKS left it, in one atomic word: a draw on another
// thread sees the whole of one call's record or the whole of the one before.
class TracksOption {
public:
    static constexpr uint32_t kKnownFlags = KX_TRACKS_ON | KX_TRACKS_CENTRE;
    static constexpr uint32_t kMaxPoints = 20;
    static constexpr uint32_t kMaxLineWidth = 16;

    // False, with nothing stored, for a record beyond the bounds.
    bool set(const KX_TRACKS& record);
    // What the last set stored: known flags only, 0s as they were given.
    KX_TRACKS get() const;
    TrackLook forFrame() const;

private:
    // Flags in the low byte, maxPoints in the next, the line width in the one above.
    std::atomic<uint32_t> packed_{0};
};
