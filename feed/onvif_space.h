#pragma once

// ONVIF's normalised -1..1, y up, to the library's analysis space, y down: for boxes after
// their frame's transformation, for rule points as they are.

#include "kestrix_feed.h"
#include "onvif_parse.h"

namespace kxfeed {

inline double analysisX(const OnvifTransformation& t, double x) {
    return (t.scaleX * x + t.translateX + 1.0) / 2.0 * KX_ANALYSIS_SPACE;
}
inline double analysisY(const OnvifTransformation& t, double y) {
    return (1.0 - (t.scaleY * y + t.translateY)) / 2.0 * KX_ANALYSIS_SPACE;
}

}  // namespace kxfeed
