#pragma once

// Named label flags to the records' mask bytes, whose bits the library counts from 1.

#include <cstdint>

namespace kxfeed {

struct FaceMasks {
    uint8_t show;   // byShowMask
    uint8_t showEx; // byShowMaskEx
};

FaceMasks faceMasks(uint32_t show);
uint8_t vehicleMask(uint32_t show);
uint8_t bodyMask(uint32_t show);
uint8_t goodsMask(uint32_t show);

}  // namespace kxfeed
