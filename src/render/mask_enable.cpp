#include "unit/kx_data_unit.h"

// Bits count from 1 at the least significant end; 0 and anything above 8 name no bit.
bool CKXDataUnit::getMaskEnable(uint8_t mask, uint32_t bit) {
    if (bit < 1 || bit > 8) return false;
    return (mask >> (bit - 1)) & 1u;
}
