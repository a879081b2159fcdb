/*
 * Converts captured OpenGL lines into whole-pixel segments with a top-left origin, and normalises
 * them for comparison.
 */
#include "gl_segments.h"

#include <algorithm>
#include <cmath>
#include <tuple>

bool Segment::operator<(const Segment& o) const {
    return std::tie(x1, y1, x2, y2) < std::tie(o.x1, o.y1, o.x2, o.y2);
}

void PrintTo(const Segment& s, std::ostream* os) {
    *os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

std::vector<Segment> topDownSegments(const FeedbackCapture& capture, int windowHeight,
                                     int offsetX, int offsetY) {
    auto px = [&](float x) { return static_cast<int>(std::lround(x)) - offsetX; };
    // The offset goes before the flip: with height 480 and offsetY 20, y = 489.6 rounds to 490,
    // becomes 470 and ends as 10.
    auto py = [&](float y) { return windowHeight - (static_cast<int>(std::lround(y)) - offsetY); };
    std::vector<Segment> segments;
    for (const auto& line : capture.lines)
        segments.push_back({px(line.a.x), py(line.a.y), px(line.b.x), py(line.b.y)});
    return segments;
}

std::vector<Segment> undirectedSorted(std::vector<Segment> segments) {
    for (auto& s : segments)
        if (s.reversed() < s) s = s.reversed();
    std::sort(segments.begin(), segments.end());
    return segments;
}
