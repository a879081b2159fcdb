#pragma once

// The 16-bit presentation stamps that pass between the player, the analyser and the library: a
// frame's presentation time counted in ticks of `rate` per second, modulo 65536.

#include <cstdint>

class PtsClock {
public:
    PtsClock(uint32_t rate, double startTime, double fps)
        : rate_(rate), startTime_(startTime), fps_(fps) {}

    uint32_t rate() const { return rate_; }
    // The stamp of a presentation time in seconds, as the player passes it for the frame shown.
    uint32_t stamp(double seconds) const;
    // The stamp of a frame by its number in a file of constant frame rate, as the analyser of the
    // stream sees it in the frame's packet.
    uint32_t frameStamp(int64_t frame) const;

private:
    uint32_t rate_;
    double startTime_;
    double fps_;
};
