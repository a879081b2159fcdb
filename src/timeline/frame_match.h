#pragma once

#include <cstdint>
#include <iterator>

// How drawn frames are matched to stored records: a plain frame-number window and the distance
// of two 16-bit PTS counters around their circle. Shared by objects and motion grids.

constexpr uint32_t kPtsPeriod = 65536;
constexpr uint32_t kNoDistance = 4294967295u;

// |frameNo - drawnFrame| <= window, without wrap-around.
inline bool withinFrameWindow(uint32_t frameNo, uint32_t drawnFrame, uint32_t window) {
    const uint32_t diff = frameNo > drawnFrame ? frameNo - drawnFrame : drawnFrame - frameNo;
    return diff <= window;
}

// The wrapped distance of a record's PTS p to the drawn PTS c when it is at most tolerance t;
// kNoDistance when they do not match.
inline uint32_t wrappedPtsDistance(uint32_t p, uint32_t c, uint32_t t) {
    if (p >= c && p - c <= t) return p - c;
    if (p < c && c - p <= t) return c - p;
    // Around the wrap. A stamp beyond 16 bits would pass these tests with a "distance" that has
    // itself wrapped below zero, so the two may lie at most one period apart. In 64 bits: near
    // the top of the 32-bit range the sums would wrap too.
    const uint64_t p64 = p, c64 = c, t64 = t;
    if (p >= c && c64 + kPtsPeriod <= p64 + t64 && p - c <= kPtsPeriod)
        return static_cast<uint32_t>(c64 + kPtsPeriod - p64);
    if (p < c && p64 + kPtsPeriod <= c64 + t64 && c - p <= kPtsPeriod)
        return static_cast<uint32_t>(p64 + kPtsPeriod - c64);
    return kNoDistance;
}

// Whether a stamp p that wrappedPtsDistance matched to c, at a distance above 0, lies after c the
// shorter way round the circle. Matched stamps lie far less than half a period apart.
inline bool ptsAfter(uint32_t p, uint32_t c) {
    return ((p - c) & (kPtsPeriod - 1)) < kPtsPeriod / 2;
}

// The entry nearest to the drawn PTS among those within the frame window and the PTS tolerance;
// of equal distances the first met stays chosen (entries come oldest first). recordOf(entry)
// gives the record whose nFrameNo and nPTS are matched, or null to pass the entry over. Null when
// nothing matches. The one rule of objects, goods batches and motion grids.
template <typename Entries, typename RecordOf>
auto nearestEntry(const Entries& entries, uint32_t frameNo, uint32_t pts, uint32_t frameWindow,
                  uint32_t ptsTolerance, RecordOf recordOf) -> decltype(&*std::begin(entries)) {
    decltype(&*std::begin(entries)) chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const auto& entry : entries) {
        const auto* record = recordOf(entry);
        if (record == nullptr || !withinFrameWindow(record->nFrameNo, frameNo, frameWindow))
            continue;
        const uint32_t distance = wrappedPtsDistance(record->nPTS, pts, ptsTolerance);
        if (distance < best) {
            chosen = &entry;
            best = distance;
        }
    }
    return chosen;
}
