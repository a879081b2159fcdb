#pragma once

#include <cstdint>

namespace kxscene {

// Stateless hashing instead of a generator object: any frame of the scene can be produced on its
// own, in any order, and gives the same bytes on every platform (std:: distributions do not).
inline uint64_t mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

inline uint64_t hashOf(uint32_t seed, uint32_t stream, int64_t index) {
    return mix64(mix64((static_cast<uint64_t>(seed) << 32) | stream) ^
                 static_cast<uint64_t>(index));
}

// Uniform in [lo, hi], both inclusive.
inline int pickInt(uint32_t seed, uint32_t stream, int64_t index, int lo, int hi) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return lo + static_cast<int>(hashOf(seed, stream, index) % span);
}

// Uniform in [0, 1).
inline double pickUnit(uint32_t seed, uint32_t stream, int64_t index) {
    return static_cast<double>(hashOf(seed, stream, index) >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace kxscene
