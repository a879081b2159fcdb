#pragma once

#include "kestrix.h"

#include <cstddef>
#include <cstdint>

// Payload bytes of the four drawn classes; 0 for every other class code, which carries none.
inline size_t intlPayloadSize(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return sizeof(RV_KX_OBJECT_FACE);
        case INTL_CLASS_TRAFFIC: return sizeof(RV_KX_OBJECT_TRAFFIC);
        case INTL_CLASS_BODY: return sizeof(RV_KX_OBJECT_BODY);
        case INTL_CLASS_GOODS: return sizeof(RV_KX_OBJECT_GOODS);
        default: return 0;
    }
}

inline bool hasIntlPayload(uint8_t classID) { return intlPayloadSize(classID) != 0; }
