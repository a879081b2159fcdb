/*
 * Reads and writes the box inside a payload record and computes a box lying between two others in
 * time. The class code selects the record type for both access functions, and interpolateBox runs
 * each of the four fields through the same integer interpolation.
 */
#include "store/box_interpolation.h"

namespace {

template <typename Record>
IntlBox boxOf(const void* payload) {
    const Record& r = *static_cast<const Record*>(payload);
    return {r.nCenterX, r.nCenterY, r.nHalfWidth, r.nHalfHeight};
}

template <typename Record>
void placeBox(void* payload, const IntlBox& box) {
    Record& r = *static_cast<Record*>(payload);
    r.nCenterX = box.cx;
    r.nCenterY = box.cy;
    r.nHalfWidth = box.hw;
    r.nHalfHeight = box.hh;
}

// numerator / denominator (above 0) to the nearest whole number, halves away from zero.
int64_t roundedQuotient(int64_t numerator, int64_t denominator) {
    const int64_t magnitude = numerator < 0 ? -numerator : numerator;
    // Adding half the denominator before dividing rounds to nearest, doubled to stay whole: 5 / 2
    // gives (10 + 2) / 4 = 3. The sign is put back afterwards because integer division truncates
    // toward zero.
    const int64_t rounded = (2 * magnitude + denominator) / (2 * denominator);
    return numerator < 0 ? -rounded : rounded;
}

}  // namespace

bool readIntlBox(const RV_KX_INTL_OBJECT& entry, IntlBox& box) {
    if (entry.pObject == nullptr) return false;
    // pObject is cast on the strength of byClassID alone, so the code must match the record it
    // points at.
    switch (entry.byClassID) {
        case INTL_CLASS_FACE: box = boxOf<RV_KX_OBJECT_FACE>(entry.pObject); return true;
        case INTL_CLASS_TRAFFIC: box = boxOf<RV_KX_OBJECT_TRAFFIC>(entry.pObject); return true;
        case INTL_CLASS_BODY: box = boxOf<RV_KX_OBJECT_BODY>(entry.pObject); return true;
        case INTL_CLASS_GOODS: box = boxOf<RV_KX_OBJECT_GOODS>(entry.pObject); return true;
        default: return false;
    }
}

void writeIntlBox(RV_KX_INTL_OBJECT& entry, const IntlBox& box) {
    if (entry.pObject == nullptr) return;
    switch (entry.byClassID) {
        case INTL_CLASS_FACE: placeBox<RV_KX_OBJECT_FACE>(entry.pObject, box); break;
        case INTL_CLASS_TRAFFIC: placeBox<RV_KX_OBJECT_TRAFFIC>(entry.pObject, box); break;
        case INTL_CLASS_BODY: placeBox<RV_KX_OBJECT_BODY>(entry.pObject, box); break;
        case INTL_CLASS_GOODS: placeBox<RV_KX_OBJECT_GOODS>(entry.pObject, box); break;
        default: break;
    }
}

int16_t interpolateUnit(int16_t before, int16_t after, uint32_t toBefore, uint32_t toAfter) {
    // Exact in integers: the result lies between two int16 values, so it fits one.
    const int64_t gap = static_cast<int64_t>(toBefore) + toAfter;
    // For 10 and 20 with toBefore 1 and toAfter 3, the gap is 4 and the numerator 40 + 10 = 50;
    // 12.5 then rounds to 13. The 64-bit gap keeps the sum of two large distances from wrapping.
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
