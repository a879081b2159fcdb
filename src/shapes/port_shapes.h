#pragma once

#include "kestrix.h"
#include "shapes/shape_counts.h"
#include "shapes/shape_set.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// A port's shapes between the host's threads and its draw thread: the set in force, swapped
// whole; the host's resets and events, waiting for the next draw; the counts the last draw
// showed; the frame time of clocks. Every lock here is held for a copy or a swap only.
class PortShapes {
public:
    // KX_IOCTL_SET_SHAPES: 0, -2 or KX_ERROR_BOUNDS (the set in force unchanged).
    int replace(const KX_SHAPES& record);
    // KX_IOCTL_SHAPE_EVENT and KX_IOCTL_RESET_COUNTS: KX_ERROR_BOUNDS for an id not in the set.
    int event(uint32_t id, uint32_t pts);
    int resetCounts(uint32_t flags, uint32_t id);
    // KX_IOCTL_GET_SHAPE_COUNTS: fills found and the counts of `counts.id`.
    void readCounts(KX_SHAPE_COUNTS& counts) const;
    // KX_IOCTL_SET_FRAME_TIME; 0 for the system's time.
    void setFrameTime(int64_t unixMicroseconds) {
        frameTime_.store(unixMicroseconds, std::memory_order_relaxed);
    }

    // The draw's side. The set in force, taken once a draw (null: none).
    ShapeSetRef current() const;
    // Moves what the host asked for into `requests` (cleared first).
    void takeRequests(CountRequests& requests);
    // The counts of the frame just drawn, for readCounts.
    void publish(const ShapeSet* set, const ShapeCounter& counter);
    int64_t frameTime() const { return frameTime_.load(std::memory_order_relaxed); }

private:
    struct Published {
        uint32_t id;
        ShapeTally tally;
    };

    mutable std::mutex setLock_;  // the pointer alone
    ShapeSetRef set_;
    std::atomic<bool> requested_{false};
    mutable std::mutex requestLock_;  // requests_ and published_
    CountRequests requests_;
    std::vector<Published> published_;
    std::atomic<int64_t> frameTime_{0};
};
