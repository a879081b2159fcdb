/*
 * Compares two ways of drawing, once by the primitives OpenGL reports and once by pixels. For
 * primitives, each drawing is captured in feedback mode, its lines and polygons become keys of
 * seven rounded numbers, and the keys are sorted so that drawing order does not matter. The sorted
 * lists are compared pair by pair with a tolerance, and the first difference is put into words.
 * The pixel check reads the window back, so there the order does count.
 */
#include "same_primitives.h"

#include "support/gl_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A line or a polygon's box, with its first vertex's colour, in 1/100 of a pixel.
using Key = std::array<long, 7>;

long rounded(float value) { return std::lround(value * 100.0f); }

// The rotation by a whole turn that the library gives its text moves glyph vertices by a few
// millionths of a pixel, which can tip a rounding.
constexpr long kTolerance = 2;

bool near(const Key& a, const Key& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::labs(a[i] - b[i]) > kTolerance) return false;
    return true;
}

// The size test comes first because std::equal reads b for the whole length of a.
bool sameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), near);
}

// Ends are ordered by x, then y, so a line drawn backwards gets the same key: (5, 1)-(2, 9)
// becomes (2, 9)-(5, 1). The colour is that of the end placed first.
Key lineKey(const FeedbackLine& line) {
    FeedbackVertex a = line.a, b = line.b;
    if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
    return {rounded(a.x), rounded(a.y), rounded(b.x), rounded(b.y), rounded(a.r), rounded(a.g),
            rounded(a.b)};
}

Key polygonKey(const FeedbackPolygon& polygon) {
    const FeedbackVertex& v = polygon.vertices.at(0);
    return {rounded(polygon.minX()), rounded(polygon.minY()), rounded(polygon.maxX()),
            rounded(polygon.maxY()), rounded(v.r), rounded(v.g), rounded(v.b)};
}

struct Primitives {
    std::vector<Key> lines, polygons;
    bool overflowed = false;
};

Primitives capture(const std::function<void()>& draw) {
    FeedbackCapture feedback(1 << 24);
    feedback.begin();
    draw();
    feedback.end();
    Primitives out;
    out.overflowed = feedback.overflowed;
    for (const auto& line : feedback.lines) out.lines.push_back(lineKey(line));
    for (const auto& polygon : feedback.polygons)
        if (!polygon.vertices.empty()) out.polygons.push_back(polygonKey(polygon));
    std::sort(out.lines.begin(), out.lines.end());
    std::sort(out.polygons.begin(), out.polygons.end());
    return out;
}

std::string describe(const char* kind, const std::vector<Key>& a, const std::vector<Key>& b) {
    char text[200];
    if (a.size() != b.size()) {
        std::snprintf(text, sizeof text, "%s: %zu against %zu", kind, a.size(), b.size());
        return text;
    }
    // Reached only after sameKeys failed; with equal sizes that means some pair differs, so the
    // iterator is not at the end and may be read.
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), near);
    const Key& k = *mismatch.first;
    std::snprintf(text, sizeof text, "%s: first differing one at (%.2f, %.2f)-(%.2f, %.2f)", kind,
                  k[0] / 100.0, k[1] / 100.0, k[2] / 100.0, k[3] / 100.0);
    return text;
}

}  // namespace

PrimitiveComparison comparePrimitives(const std::function<void()>& drawA,
                                      const std::function<void()>& drawB) {
    const Primitives a = capture(drawA);
    const Primitives b = capture(drawB);
    PrimitiveComparison result;
    result.lines = a.lines.size();
    result.polygons = a.polygons.size();
    // A capture that overflowed may lack primitives, so equal lists would prove nothing.
    if (a.overflowed || b.overflowed)
        result.difference = "feedback buffer overflowed";
    else if (!sameKeys(a.lines, b.lines))
        result.difference = describe("lines", a.lines, b.lines);
    else if (!sameKeys(a.polygons, b.polygons))
        result.difference = describe("glyph quads", a.polygons, b.polygons);
    else
        result.same = true;
    return result;
}

int differingPixels(GlWindow& window, const std::function<void()>& drawA,
                    const std::function<void()>& drawB) {
    // Counted in steps of a colour byte: 120 against 128 is let through, 120 against 129 is not.
    constexpr int kTolerance = 8;
    auto picture = [&](const std::function<void()>& draw) {
        window.clear();
        draw();
        return window.readPixels();
    };
    const std::vector<unsigned char> a = picture(drawA);
    const std::vector<unsigned char> b = picture(drawB);
    int differing = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > kTolerance) {
                ++differing;
                // One channel is enough, so a pixel counts once however many of its channels
                // differ.
                break;
            }
    return differing;
}
