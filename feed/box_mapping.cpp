/*
 * Scales a box's corner and size per axis in double, checks the edges on both axes, and only then
 * rounds to centre and half sizes. The result is written only once every check has passed. An
 * unknown space or an empty pixel frame is an argument error, edges out of bounds a range error.
 */
#include "box_mapping.h"

#include <cmath>

namespace kxfeed {

namespace {

// One picture beyond each side: objects leaving the picture keep their box, while the centre and
// half sizes still fit the records' int16 fields.
constexpr double kLowest = -1.0 * KX_ANALYSIS_SPACE;
constexpr double kHighest = 2.0 * KX_ANALYSIS_SPACE;

bool scaleOf(const kxf_box& box, double& sx, double& sy) {
    switch (box.space) {
        case KXF_SPACE_ANALYSIS: sx = sy = 1.0; return true;
        case KXF_SPACE_NORMALISED: sx = sy = KX_ANALYSIS_SPACE; return true;
        case KXF_SPACE_PIXELS:
            // A zero frame size would divide by zero. With a space of 8192 and a width of 1920,
            // pixel 960 maps to 4096.
            if (box.frameWidth == 0 || box.frameHeight == 0) return false;
            sx = static_cast<double>(KX_ANALYSIS_SPACE) / box.frameWidth;
            sy = static_cast<double>(KX_ANALYSIS_SPACE) / box.frameHeight;
            return true;
        default: return false;
    }
}

bool edgesInRange(double low, double size) {
    if (!std::isfinite(low) || !std::isfinite(size) || size < 0) return false;
    return low >= kLowest && low + size <= kHighest;
}

}  // namespace

int toAnalysisBox(const kxf_box& box, AnalysisBox& out) {
    double sx = 0, sy = 0;
    if (!scaleOf(box, sx, sy)) return KXF_ERR_ARGUMENT;
    const double left = box.left * sx, width = box.width * sx;
    const double top = box.top * sy, height = box.height * sy;
    if (!edgesInRange(left, width) || !edgesInRange(top, height)) return KXF_ERR_RANGE;
    // Centre and half size round separately, halves away from zero, so edges can shift: 0..1
    // becomes centre 1, half 1, thus 0..2.
    out.centerX = static_cast<int16_t>(std::lround(left + width / 2));
    out.centerY = static_cast<int16_t>(std::lround(top + height / 2));
    out.halfWidth = static_cast<int16_t>(std::lround(width / 2));
    out.halfHeight = static_cast<int16_t>(std::lround(height / 2));
    return KXF_OK;
}

}  // namespace kxfeed
