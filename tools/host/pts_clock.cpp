/*
 * Turns seconds, or a frame number of a constant-rate file, into wrapping 16-bit tick stamps.
 */
#include "pts_clock.h"

#include <cmath>

uint32_t PtsClock::stamp(double seconds) const {
    const auto ticks = static_cast<int64_t>(std::llround(seconds * rate_));
    // At 1000 ticks per second, 70 s is 70000 ticks and is stamped 4464.
    return static_cast<uint32_t>(ticks & 0xFFFF);
}

uint32_t PtsClock::frameStamp(int64_t frame) const {
    return stamp(startTime_ + static_cast<double>(frame) / fps_);
}
