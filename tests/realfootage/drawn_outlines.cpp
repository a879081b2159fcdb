#include "drawn_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Lines are drawn in their colour exactly; video pixels seldom come this near a pure colour.
constexpr int kColourTolerance = 30;
// How far across an edge its line is looked for.
constexpr int kSearch = 4;
// The library's motion outlines: red, 2 pixels wide.
constexpr uint32_t kMotionColour = 0x0000FF;
// Points this close to a cell's corner are left out: the crossing outline stands there.
constexpr float kCornerGap = 3;

const uint8_t* pixel(const kxpng::Image& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

bool hasColour(const kxpng::Image& image, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    const uint8_t* p = pixel(image, x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - static_cast<int>((colour >> (8 * c)) & 0xFF)) > kColourTolerance)
            return false;
    return true;
}

// The middle of the run of the colour nearest to `at` along a row (across a vertical edge) or a
// column (across a horizontal one), in pixel coordinates (a pixel's middle is at +0.5).
std::optional<float> runMiddle(const kxpng::Image& image, float at, int along, bool vertical,
                               uint32_t colour) {
    const int from = static_cast<int>(std::floor(at)) - kSearch;
    const int to = static_cast<int>(std::floor(at)) + kSearch;
    auto coloured = [&](int i) {
        return vertical ? hasColour(image, i, along, colour) : hasColour(image, along, i, colour);
    };
    std::optional<float> best;
    for (int i = from; i <= to; ++i) {
        if (!coloured(i)) continue;
        int end = i;
        while (end + 1 <= to && coloured(end + 1)) ++end;
        const float middle = (static_cast<float>(i) + static_cast<float>(end)) / 2 + 0.5f;
        if (!best || std::abs(middle - at) < std::abs(*best - at)) best = middle;
        i = end;
    }
    return best;
}

std::optional<float> edgeOffset(const kxpng::Image& image, float at, float from, float to,
                                bool vertical, uint32_t colour) {
    std::vector<float> offsets;
    int points = 0;
    // The middle three fifths: clear of the corners and of the label rows' first line.
    const float length = to - from;
    for (float a = from + length / 5; a <= to - length / 5; a += 2) {
        ++points;
        if (const auto middle = runMiddle(image, at, static_cast<int>(a), vertical, colour))
            offsets.push_back(*middle - at);
    }
    if (points == 0 || offsets.size() * 2 < static_cast<size_t>(points)) return std::nullopt;
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    return offsets[offsets.size() / 2];
}

// The overlay's colours are pure ones: every channel off or full, not grey.
bool drawnColour(const uint8_t* p) {
    bool off = false, full = false;
    for (int c = 0; c < 3; ++c) {
        if (p[c] <= kColourTolerance)
            off = true;
        else if (p[c] >= 255 - kColourTolerance)
            full = true;
        else
            return false;
    }
    return off && full;
}

bool onBorder(float at, int low, int high) {
    return at < static_cast<float>(low) + 2 || at > static_cast<float>(high) - 2;
}

// Whether the line drawn across a point of an edge is there, within 2 pixels.
bool drawnNear(const kxpng::Image& image, float at, int along, bool vertical) {
    const int middle = static_cast<int>(std::lround(at));
    for (int d = -2; d <= 2; ++d)
        if (vertical ? hasColour(image, middle + d, along, kMotionColour)
                     : hasColour(image, along, middle + d, kMotionColour))
            return true;
    return false;
}

}  // namespace

OverlayObject boxOnScreen(const ReportedObject& o, const PicturePlace& place) {
    const float sx = static_cast<float>(place.width) / KX_ANALYSIS_SPACE;
    const float sy = static_cast<float>(place.height) / KX_ANALYSIS_SPACE;
    OverlayObject box{};
    box.classId = o.classId;
    box.objectId = o.objectId;
    box.colour = o.colour;
    box.left = static_cast<float>(place.x) + static_cast<float>(o.centerX - o.halfWidth) * sx;
    box.right = static_cast<float>(place.x) + static_cast<float>(o.centerX + o.halfWidth) * sx;
    box.top = static_cast<float>(place.y) + static_cast<float>(o.centerY - o.halfHeight) * sy;
    box.bottom = static_cast<float>(place.y) + static_cast<float>(o.centerY + o.halfHeight) * sy;
    return box;
}

std::vector<EdgeMeasure> measureEdges(const kxpng::Image& image, const OverlayObject& b,
                                      const PicturePlace& place) {
    const int right = place.x + place.width, bottom = place.y + place.height;
    std::vector<EdgeMeasure> edges;
    for (const auto& [side, at, vertical] :
         {std::tuple{"left", b.left, true}, std::tuple{"right", b.right, true},
          std::tuple{"top", b.top, false}, std::tuple{"bottom", b.bottom, false}}) {
        if (vertical ? onBorder(at, place.x, right) : onBorder(at, place.y, bottom)) continue;
        const float from = vertical ? b.top : b.left, to = vertical ? b.bottom : b.right;
        edges.push_back({side, at, edgeOffset(image, at, from, to, vertical, b.colour)});
    }
    return edges;
}

bool sidesClearOf(const OverlayObject& box, const std::vector<OverlayObject>& drawn) {
    for (const OverlayObject& d : drawn) {
        if (d.colour != box.colour || d.bottom < box.top || d.top > box.bottom) continue;
        for (float side : {box.left, box.right})
            for (float other : {d.left, d.right})
                if (std::abs(side - other) < 6) return false;
    }
    return true;
}

CellEdgeCoverage cellEdgeCoverage(const kxpng::Image& image, const ReportedGrid& grid,
                                  const PicturePlace& place) {
    CellEdgeCoverage coverage;
    if (grid.rows == 0 || grid.cols == 0) return coverage;
    // The library's cells are whole analysis units wide and high.
    const int cellWidth = KX_ANALYSIS_SPACE / grid.cols, cellHeight = KX_ANALYSIS_SPACE / grid.rows;
    const float sx = static_cast<float>(place.width) / KX_ANALYSIS_SPACE;
    const float sy = static_cast<float>(place.height) / KX_ANALYSIS_SPACE;
    auto x = [&](int col) {
        return static_cast<float>(place.x) + static_cast<float>(col * cellWidth) * sx;
    };
    auto y = [&](int row) {
        return static_cast<float>(place.y) + static_cast<float>(row * cellHeight) * sy;
    };
    auto count = [&](bool moving, bool drawn) {
        (moving ? coverage.movingPoints : coverage.stillPoints) += 1;
        (moving ? coverage.movingDrawn : coverage.stillDrawn) += drawn ? 1 : 0;
    };
    // The edge on the left of cell (r, c), between it and (r, c - 1), and the one above it.
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c <= grid.cols; ++c) {
            const bool moving = grid.moving(r, c - 1) || grid.moving(r, c);
            if (onBorder(x(c), place.x, place.x + place.width)) continue;
            for (float a = y(r) + kCornerGap; a <= y(r + 1) - kCornerGap; a += 1)
                count(moving, drawnNear(image, x(c), static_cast<int>(a), true));
        }
    for (int r = 0; r <= grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            const bool moving = grid.moving(r - 1, c) || grid.moving(r, c);
            if (onBorder(y(r), place.y, place.y + place.height)) continue;
            for (float a = x(c) + kCornerGap; a <= x(c + 1) - kCornerGap; a += 1)
                count(moving, drawnNear(image, y(r), static_cast<int>(a), false));
        }
    return coverage;
}

double frameDistance(const kxpng::Image& shown, const PicturePlace& place,
                     const kxpng::Image& frame) {
    long total = 0, samples = 0;
    for (int y = place.y; y < place.y + place.height; y += 2)
        for (int x = place.x; x < place.x + place.width; x += 2) {
            const uint8_t* p = pixel(shown, x, y);
            if (drawnColour(p)) continue;
            const uint8_t* q = pixel(frame, (x - place.x) * frame.width / place.width,
                                     (y - place.y) * frame.height / place.height);
            total += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            ++samples;
        }
    return samples == 0 ? 765.0 : static_cast<double>(total) / static_cast<double>(samples);
}
