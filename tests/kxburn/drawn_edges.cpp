/*
 * Finds, to a fraction of a pixel, where a line of a known colour lies across one edge of a box.
 * nearness turns a pixel into a weight from 0 to 1; drawnEdge takes the weighted centre at points
 * along the edge and returns their median. The two share no state.
 */
#include "drawn_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kAcross = 5;
// A pixel this far from the colour (mean channel difference) weighs nothing.
constexpr float kFar = 110;
// At least about one pixel's worth of the colour across the edge.
constexpr float kEnoughWeight = 1;

float nearness(const kxpng::Image& image, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const int sum = std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b);
    const float d = static_cast<float>(sum) / 3;
    // A mean channel difference of 55 weighs 0.5. Clamping at 0 keeps farther colours from pulling
    // the centre with negative weights.
    return std::max(0.0f, 1 - d / kFar);
}

}  // namespace

std::optional<float> drawnEdge(const kxpng::Image& image, const PixelBox& b, Edge edge,
                               uint32_t colour) {
    const bool vertical = edge == Edge::Left || edge == Edge::Right;
    const float at = edge == Edge::Left ? b.left
                     : edge == Edge::Right ? b.left + b.width
                     : edge == Edge::Top   ? b.top
                                           : b.top + b.height;
    const float from = vertical ? b.top : b.left;
    const float length = vertical ? b.height : b.width;
    std::vector<float> centres;
    int points = 0;
    // Stays clear of the corners, where the adjoining edges have the same colour. For a length of
    // 100 this visits 20 to 80, 31 points.
    for (float along = from + length / 5; along <= from + length * 4 / 5; along += 2) {
        ++points;
        float weight = 0, sum = 0;
        const int middle = static_cast<int>(std::floor(at));
        for (int i = middle - kAcross; i <= middle + kAcross; ++i) {
            const int a = static_cast<int>(along);
            const float w =
                vertical ? nearness(image, i, a, colour) : nearness(image, a, i, colour);
            weight += w;
            // Pixel i covers i to i + 1, so its centre is at i + 0.5.
            sum += w * (static_cast<float>(i) + 0.5f);
        }
        if (weight >= kEnoughWeight) centres.push_back(sum / weight);
    }
    // Of 31 points, 16 must see the colour. Passing this also means centres is not empty, which
    // the median below needs.
    if (points == 0 || centres.size() * 2 < static_cast<size_t>(points)) return std::nullopt;
    std::nth_element(centres.begin(), centres.begin() + centres.size() / 2, centres.end());
    return centres[centres.size() / 2];
}
