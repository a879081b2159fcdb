/*
 * Converts a host's box, given by left, top, width and height in one of three spaces, to a rounded
 * centre and half sizes in analysis space. toAnalysisBox converts and answers with a status;
 * boxProblem runs that same conversion and, if it fails, examines the horizontal axis and then the
 * vertical one to put the fault into words. Both rely on scaleOf and on the limits kLowest and
 * kHighest, so a change to the range test in one has to be made in the other.
 */
#include "box_mapping.h"

#include <charconv>
#include <cmath>

namespace kxfeed {

namespace {

// One picture beyond each side: objects leaving the picture keep their box, while the centre and
// half sizes still fit the records' int16 fields.
constexpr double kLowest = -1.0 * KX_ANALYSIS_SPACE;
constexpr double kHighest = 2.0 * KX_ANALYSIS_SPACE;

// Gives the factors from the box's space to analysis units. In a frame 1920 pixels wide, x = 960
// lands at half of KX_ANALYSIS_SPACE. A frame side of 0 is refused before it can become a divisor.
bool scaleOf(const kxf_box& box, double& sx, double& sy) {
    switch (box.space) {
        case KXF_SPACE_ANALYSIS: sx = sy = 1.0; return true;
        case KXF_SPACE_NORMALISED: sx = sy = KX_ANALYSIS_SPACE; return true;
        case KXF_SPACE_PIXELS:
            if (box.frameWidth == 0 || box.frameHeight == 0) return false;
            sx = static_cast<double>(KX_ANALYSIS_SPACE) / box.frameWidth;
            sy = static_cast<double>(KX_ANALYSIS_SPACE) / box.frameHeight;
            return true;
        default: return false;
    }
}

// The low edge needs no upper test of its own: the size is not negative, so a low edge beyond
// kHighest puts the sum beyond it too.
bool edgesInRange(double low, double size) {
    if (!std::isfinite(low) || !std::isfinite(size) || size < 0) return false;
    return low >= kLowest && low + size <= kHighest;
}

// One axis of a box in its own space, with the range that axis may reach.
struct Axis {
    const char* low;   // "left", "top"
    const char* high;  // "right", "bottom"
    const char* size;  // "width", "height"
    // start and extent are in the box's own units; multiplied by scale they are in analysis units,
    // where the limits apply.
    double start, extent, scale;
    double side;  // the picture's width or height in the box's space
};

// The range is written in the host's units, so a reader can compare it with the input: a side of
// 1920 gives "-1920..3840 pixels of a 1920 x 1080 frame".
std::string rangeOf(const kxf_box& box, double side) {
    const std::string range = decimal(-side) + ".." + decimal(2 * side);
    switch (box.space) {
        case KXF_SPACE_NORMALISED: return range + " normalised";
        case KXF_SPACE_ANALYSIS: return range + " analysis units";
        default:
            return range + " pixels of a " + std::to_string(box.frameWidth) + " x " +
                   std::to_string(box.frameHeight) + " frame";
    }
}

// Returns the first fault found, or an empty text. The tests run on scaled values while the
// message quotes unscaled ones: normalised left 0.5 with width 2 passes the left test and reports
// the right edge 2.5. The order matters, since the edge tests assume finite values and an extent
// that is not negative.
std::string axisProblem(const kxf_box& box, const Axis& a) {
    const std::string the = "the ";
    if (!std::isfinite(a.start)) return the + a.low + " edge is not a finite number";
    if (!std::isfinite(a.extent)) return the + a.size + " is not a finite number";
    if (a.extent < 0) return the + a.size + " " + decimal(a.extent) + " is negative";
    const std::string outside = " lies outside " + rangeOf(box, a.side) +
                                " (the picture widened by one picture on every side)";
    const double low = a.start * a.scale, high = (a.start + a.extent) * a.scale;
    if (low < kLowest || low > kHighest) return the + a.low + " edge " + decimal(a.start) + outside;
    if (high > kHighest) return the + a.high + " edge " + decimal(a.start + a.extent) + outside;
    return std::string();
}

}  // namespace

int toAnalysisBox(const kxf_box& box, AnalysisBox& out) {
    double sx = 0, sy = 0;
    if (!scaleOf(box, sx, sy)) return KXF_ERR_ARGUMENT;
    const double left = box.left * sx, width = box.width * sx;
    const double top = box.top * sy, height = box.height * sy;
    // Tested before rounding, so that the values below fit int16. On failure out is left
    // untouched.
    if (!edgesInRange(left, width) || !edgesInRange(top, height)) return KXF_ERR_RANGE;
    // Centre and half size are rounded separately, halves away from zero, so edges can shift: left
    // 10 and width 5 give centre 13 and half width 3, a box from 10 to 16.
    out.centerX = static_cast<int16_t>(std::lround(left + width / 2));
    out.centerY = static_cast<int16_t>(std::lround(top + height / 2));
    out.halfWidth = static_cast<int16_t>(std::lround(width / 2));
    out.halfHeight = static_cast<int16_t>(std::lround(height / 2));
    return KXF_OK;
}

std::string boxProblem(const kxf_box& box) {
    double sx = 0, sy = 0;
    if (!scaleOf(box, sx, sy)) {
        // scaleOf fails for two reasons, and the space tells which one it was.
        return box.space == KXF_SPACE_PIXELS ? "a box in pixels of a frame whose size is 0"
                                             : "a box in no known space";
    }
    AnalysisBox unused{};
    // The conversion itself decides, so the text is empty exactly when toAnalysisBox takes the
    // box.
    if (toAnalysisBox(box, unused) == KXF_OK) return std::string();
    // The picture's side in the box's units; pixel boxes replace it below with the frame's width
    // or height, which can differ.
    const double side = box.space == KXF_SPACE_NORMALISED ? 1.0 : KX_ANALYSIS_SPACE;
    const bool pixels = box.space == KXF_SPACE_PIXELS;
    const std::string x = axisProblem(box, {"left", "right", "width", box.left, box.width, sx,
                                            pixels ? double(box.frameWidth) : side});
    if (!x.empty()) return x;
    const std::string y = axisProblem(box, {"top", "bottom", "height", box.top, box.height, sy,
                                            pixels ? double(box.frameHeight) : side});
    // Edges within range whose product with the scale is not: only a scale so large it overflows.
    return y.empty() ? "a box beyond what the records can carry" : y;
}

std::string decimal(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the text ends at the pointer it returns. The
    // shortest form of a double needs at most 24 characters, which the buffer holds.
    return std::string(text, result.ptr);
}

}  // namespace kxfeed
