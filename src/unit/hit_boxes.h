#pragma once

#include "kestrix.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The boxes of a port's last draw, for KX_IOCTL_HIT_TEST from any thread. The draw thread
// collects a frame's boxes in storage of its own and copies them out at the frame's end under a
// sequence count, as the frame's stats are: it never waits, and a reader retries while a copy is
// under way. Bound: kCapacity boxes, 160 KiB, made at the first draw and kept with the port.
class HitBoxes {
public:
    static constexpr size_t kCapacity = 5120;

    struct Box {
        uint32_t classId;
        int32_t objectId;
        int32_t left, top, right, bottom;  // area pixels, y down, edges included
    };

    // Draw thread only: start a frame, add its boxes in drawing order, publish them.
    void beginFrame() { collected_.clear(); }
    void add(const Box& box);
    void publish();

    // The box published last that holds (x, y), the one added last first. False when none.
    bool find(int32_t x, int32_t y, Box* hit) const;

private:
    static constexpr int kWords = 6;
    using Slot = std::atomic<int32_t>[kWords];

    std::vector<Box> collected_;  // draw thread only, reused frame to frame
    std::unique_ptr<Slot[]> slots_;  // made by the draw thread before its first publish
    std::atomic<Slot*> published_{nullptr};
    std::atomic<uint32_t> count_{0};
    std::atomic<uint32_t> sequence_{0};
};

// KX_IOCTL_HIT_TEST: the record checked and filled from `boxes`.
int runHitTest(const HitBoxes& boxes, void* data, int length);
