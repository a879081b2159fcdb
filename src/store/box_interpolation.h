#pragma once

#include "kestrix.h"

#include <cstdint>

// The box of a payload record: every drawn class carries it at the same offsets.
struct IntlBox {
    int16_t cx, cy, hw, hh;
};

// False, with `box` untouched, for an entry without a payload.
bool readIntlBox(const RV_KX_INTL_OBJECT& entry, IntlBox& box);
// Writes the box into the entry's payload; does nothing for an entry without one.
void writeIntlBox(RV_KX_INTL_OBJECT& entry, const IntlBox& box);

// The value at a stamp toBefore ticks after `before`'s and toAfter ticks before `after`'s (both
// above 0), linear between them, rounded to a whole unit with halves away from zero.
int16_t interpolateUnit(int16_t before, int16_t after, uint32_t toBefore, uint32_t toAfter);
IntlBox interpolateBox(const IntlBox& before, const IntlBox& after, uint32_t toBefore,
                       uint32_t toAfter);
