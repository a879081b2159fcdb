/*
 * Turns saved pictures into numbers that tests can set limits on. A scrolling band of the video
 * tells which decoded frame is shown, while overlayAt converts the scene's report for a frame into
 * boxes and label areas in window pixels. sideEdgeScore and labelPixels then probe the picture at
 * those places. labelContrasts and wholeInside tell beforehand whether the label probe can give a
 * meaningful answer for an object. Nothing is kept between calls.
 */
#include "picture_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The library's defaults: line width 3, so the labels start 4 pixels right of the box.
constexpr int kLineWidth = 3;
// Lines are drawn in the object's colour exactly; the nearest colour of the test pattern to any
// of the scene's lies 45 away in one channel.
constexpr int kColourTolerance = 30;
// Summed over the channels: above the two decoders' rounding apart, below the faintest text (the
// goods' labels, a few pixels high).
constexpr int kTextContrast = 30;

// Rows are stored top to bottom with 3 bytes a pixel: in a picture 640 wide, x 2 and y 1 start at
// byte (640 + 2) * 3 = 1926. There is no bounds check, so coordinates that may lie outside go
// through inside() first.
const uint8_t* pixel(const kxpng::Image& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

bool inside(const kxpng::Image& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

bool hasColour(const kxpng::Image& image, int x, int y, uint32_t colour) {
    if (!inside(image, x, y)) return false;
    const uint8_t* p = pixel(image, x, y);
    // Channel 0 of the picture is red, which is the lowest byte of a 0xBBGGRR colour, so shifting
    // by 8 * c pairs the channels in order: 0x00FFFF is compared as red 255, green 255, blue 0.
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - static_cast<int>((colour >> (8 * c)) & 0xFF)) > kColourTolerance)
            return false;
    return true;
}

// Lines are 3 pixels wide and stand up to 2 pixels to one side of the exact edge.
bool colourNear(const kxpng::Image& image, float fx, int y, uint32_t colour) {
    // An edge at 100.4 rounds to column 100, and columns 98 to 102 are tried.
    const int x = static_cast<int>(std::lround(fx));
    for (int dx = -2; dx <= 2; ++dx)
        if (hasColour(image, x + dx, y, colour)) return true;
    return false;
}

// Line height of the label rows for a box of height h pixels.
int lineHeight(int classId, float h) {
    // A body's box is divided into 15 parts, others into 6. Small results are raised to a minimum
    // and large ones capped: a face box 100 high gives 16 and so 20, one 150 high gives 25, one
    // 300 high gives 50 and so 36. Below 6 pixels (15 for a body) the result is 0, which leaves no
    // row to look at.
    const int q = static_cast<int>(h) / (classId == INTL_CLASS_BODY ? 15 : 6);
    if (classId == INTL_CLASS_GOODS) return q >= 1 && q <= 14 ? 15 : std::min(q, 27);
    return q >= 1 && q <= 19 ? 20 : std::min(q, 36);
}

}  // namespace

int movingBandDistance(const kxpng::Image& a, const kxpng::Image& b) {
    std::vector<int> d;
    // At height 360 this takes every second row from 277 up to, not including, 306. Both pictures
    // must have the same size, since b is read at a's coordinates.
    for (int y = a.height * 77 / 100; y < a.height * 85 / 100; y += 2)
        for (int x = 0; x < a.width; x += 2) {
            const uint8_t* p = pixel(a, x, y);
            const uint8_t* q = pixel(b, x, y);
            d.push_back(std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]));
        }
    // The median ignores the overlay as long as its lines and text cover less than half of the
    // sampled points; a mean would shift with each of them. Only the middle element has to be in
    // place, so no full sort is needed.
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2];
}

int closestFrame(const kxpng::Image& shown, const std::vector<kxpng::Image>& decoded, int first,
                 int last) {
    // Stays -1 when the range holds no decoded frame. The comparison below is strict, so of two
    // equally near frames the earlier one wins.
    int best = -1, bestDistance = 0;
    for (int i = std::max(0, first); i <= last && i < static_cast<int>(decoded.size()); ++i) {
        const int d = movingBandDistance(shown, decoded[static_cast<size_t>(i)]);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<OverlayObject> overlayAt(const kxscene::Scene& scene, uint32_t frame, int width,
                                     int height) {
    const kxscene::FrameMetadata m = scene.analyse(frame);
    // Positions are reported on a grid of 8192 by 8192 whatever the window's size. At width 640 a
    // centre of 4096 with a half width of 512 becomes 320 and 40, so the box runs from 280 to 360.
    const float sx = static_cast<float>(width) / 8192, sy = static_cast<float>(height) / 8192;
    std::vector<OverlayObject> out;
    for (size_t i = 0; i < m.objects().size(); ++i) {
        // Every payload begins with the same placement fields.
        const auto& p = *static_cast<const RV_KX_OBJECT_FACE*>(m.objects()[i].pObject);
        OverlayObject o{};
        o.classId = m.objects()[i].byClassID;
        o.objectId = m.objects()[i].nObjectID;
        o.colour = p.dwColor;
        o.left = static_cast<float>(p.nCenterX - p.nHalfWidth) * sx;
        o.right = static_cast<float>(p.nCenterX + p.nHalfWidth) * sx;
        o.top = static_cast<float>(p.nCenterY - p.nHalfHeight) * sy;
        o.bottom = static_cast<float>(p.nCenterY + p.nHalfHeight) * sy;
        // The unclamped quotient sets the width searched for text: a face box 90 high gives 15, so
        // the label area is 8 * 15 = 120 pixels wide.
        const int q = static_cast<int>(o.bottom - o.top) / (o.classId == INTL_CLASS_BODY ? 15 : 6);
        o.labelLeft = o.right + kLineWidth + 1;
        o.labelRight = o.labelLeft + static_cast<float>(8 * q);
        o.labelBottom = o.top + static_cast<float>(lineHeight(o.classId, o.bottom - o.top));
        out.push_back(o);
    }
    return out;
}

double sideEdgeScore(const kxpng::Image& image, const OverlayObject& o) {
    int samples = 0, hits = 0;
    for (float x : {o.left, o.right})
        for (int y = static_cast<int>(o.top) + 2; y < static_cast<int>(o.bottom) - 1; y += 2) {
            if (!inside(image, static_cast<int>(x), y)) continue;
            ++samples;
            if (colourNear(image, x, y, o.colour)) ++hits;
        }
    // A box with no sampled point in the picture scores 0, the same as one that is not drawn.
    return samples == 0 ? 0.0 : static_cast<double>(hits) / samples;
}

int labelPixels(const kxpng::Image& shown, const kxpng::Image& video, const OverlayObject& o) {
    int n = 0;
    for (int y = static_cast<int>(o.top); y < static_cast<int>(o.labelBottom); ++y)
        for (int x = static_cast<int>(o.labelLeft); x < static_cast<int>(o.labelRight); ++x) {
            if (!inside(shown, x, y)) continue;
            const uint8_t* p = pixel(shown, x, y);
            const uint8_t* q = pixel(video, x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > kTextContrast)
                ++n;
        }
    return n;
}

// Compares the mean colour behind the label with the object's colour, summed over the channels.
// Over a mean grey of 100, pure green differs by 100 + 155 + 100 = 355, well above the limit of
// 120.
bool labelContrasts(const kxpng::Image& video, const OverlayObject& o) {
    long sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = static_cast<int>(o.top); y < static_cast<int>(o.labelBottom); ++y)
        for (int x = static_cast<int>(o.labelLeft); x < static_cast<int>(o.labelRight); ++x) {
            if (!inside(video, x, y)) continue;
            const uint8_t* p = pixel(video, x, y);
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    // A label area that is empty or wholly outside the picture has nothing to judge.
    if (n == 0) return false;
    long contrast = 0;
    for (int c = 0; c < 3; ++c)
        contrast += std::abs(sum[c] / n - static_cast<long>((o.colour >> (8 * c)) & 0xFF));
    return contrast > 4 * kTextContrast;
}

// The margin of 2 leaves room for lines standing beside the exact edge. Both bottoms count because
// a label row can be taller than its box: a face box 12 high has a row of 20.
bool wholeInside(const kxpng::Image& image, const OverlayObject& o) {
    return o.left >= 2 && o.top >= 2 && o.labelRight < static_cast<float>(image.width) - 2 &&
           std::max(o.bottom, o.labelBottom) < static_cast<float>(image.height) - 2;
}
