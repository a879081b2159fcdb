/*
 * Tests a mask bit by number: 0x05 has bits 1 and 3.
 */
#include "render/object_overlays.h"

bool getMaskEnable(uint8_t mask, uint32_t bit) {
    if (bit < 1 || bit > 8) return false;
    return (mask >> (bit - 1)) & 1u;
}
