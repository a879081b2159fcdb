#pragma once

// A box as the host has it, in one of the three spaces, to the centre and half sizes of the
// library's analysis space.

#include "kestrix_feed.h"

#include <cstdint>
#include <string>

namespace kxfeed {

struct AnalysisBox {
    int16_t centerX, centerY, halfWidth, halfHeight;
};

// KXF_OK with the box, or KXF_ERR_ARGUMENT / KXF_ERR_RANGE (see kestrix_feed.h, "Boxes").
int toAnalysisBox(const kxf_box& box, AnalysisBox& out);

// Why toAnalysisBox refuses the box, for a reader's message: the first edge or size at fault and
// the range of the box's space ("the right edge 700 lies outside -1..2 normalised, ..."). Empty
// for a box it takes.
std::string boxProblem(const kxf_box& box);

// The shortest decimal that reads back as the same double.
std::string decimal(double value);

}  // namespace kxfeed
