/*
 * Reads, writes and interpolates the boxes of object payloads. Access goes through visitPayload,
 * which picks the record type by class code and reports whether there was a payload; the
 * interpolation works on plain box values, each of the four on its own.
 */
#include "store/box_interpolation.h"

#include "store/intl_class.h"

namespace {

// numerator / denominator (above 0) to the nearest whole number, halves away from zero.
int64_t roundedQuotient(int64_t numerator, int64_t denominator) {
    const int64_t magnitude = numerator < 0 ? -numerator : numerator;
    // Adds half the denominator before dividing: 7 / 2 gives (14 + 2) / 4 = 4, and -7 / 2 gives -4
    // through the magnitude.
    const int64_t rounded = (2 * magnitude + denominator) / (2 * denominator);
    return numerator < 0 ? -rounded : rounded;
}

}  // namespace

bool readIntlBox(const RV_KX_INTL_OBJECT& entry, IntlBox& box) {
    return visitPayload(entry, [&](const auto& r, auto) {
        box = {r.nCenterX, r.nCenterY, r.nHalfWidth, r.nHalfHeight};
    });
}

void writeIntlBox(RV_KX_INTL_OBJECT& entry, const IntlBox& box) {
    visitPayload(entry, [&](auto& r, auto) {
        r.nCenterX = box.cx;
        r.nCenterY = box.cy;
        r.nHalfWidth = box.hw;
        r.nHalfHeight = box.hh;
    });
}

int16_t interpolateUnit(int16_t before, int16_t after, uint32_t toBefore, uint32_t toAfter) {
    // Exact in integers: the result lies between two int16 values, so it fits one.
    const int64_t gap = static_cast<int64_t>(toBefore) + toAfter;
    // Both terms stay over the gap until one final rounding: from 10 to 20 at distances 1 and 3,
    // 40 + 10 = 50 over 4 is 12.5, giving 13.
    const int64_t numerator = before * gap + (static_cast<int64_t>(after) - before) * toBefore;
    return static_cast<int16_t>(roundedQuotient(numerator, gap));
}

IntlBox interpolateBox(const IntlBox& before, const IntlBox& after, uint32_t toBefore,
                       uint32_t toAfter) {
    return {interpolateUnit(before.cx, after.cx, toBefore, toAfter),
            interpolateUnit(before.cy, after.cy, toBefore, toAfter),
            interpolateUnit(before.hw, after.hw, toBefore, toAfter),
            interpolateUnit(before.hh, after.hh, toBefore, toAfter)};
}
