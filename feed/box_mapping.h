#pragma once

// A box as the host has it, in one of the three spaces, to the centre and half sizes of the
// library's analysis space.

#include "kestrix_feed.h"

#include <cstdint>

namespace kxfeed {

struct AnalysisBox {
    int16_t centerX, centerY, halfWidth, halfHeight;
};

// KXF_OK with the box, or KXF_ERR_ARGUMENT / KXF_ERR_RANGE (see kestrix_feed.h, "Boxes").
int toAnalysisBox(const kxf_box& box, AnalysisBox& out);

}  // namespace kxfeed
