#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncation toward zero, as a plain cast does, but saturating: coordinates come from host data,
// and a value outside the int32 range (or NaN) must neither be undefined nor flip its sign.
template <typename Real>
inline int32_t truncateToInt32(Real value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<Real>(2147483648.0)) return std::numeric_limits<int32_t>::max();
    if (value < static_cast<Real>(-2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A coordinate truncated to its whole pixel, as a float again. One comparison for the values a
// window has; the rest go through truncateToInt32.
inline float wholePixel(float value) {
    if (std::fabs(value) < 2147483648.0f) return static_cast<float>(static_cast<int32_t>(value));
    return static_cast<float>(truncateToInt32(value));
}
