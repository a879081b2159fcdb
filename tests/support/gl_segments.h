#pragma once

#include "gl_window.h"

#include <ostream>
#include <vector>

// One line as the drawer was asked to place it: whole pixels in window coordinates with the origin
// at the top left (y = window height minus the OpenGL y).
struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
    bool operator<(const Segment& o) const;
    // The same line with its ends swapped.
    Segment reversed() const { return {x2, y2, x1, y1}; }
};
void PrintTo(const Segment& s, std::ostream* os);

// The captured lines as segments, rounded to whole pixels, after taking away a modelview
// translation (offsetX, offsetY) that a test applied to keep negative coordinates on screen.
std::vector<Segment> topDownSegments(const FeedbackCapture& capture, int windowHeight,
                                     int offsetX = 0, int offsetY = 0);

// Segments with each one's ends put in a fixed order and the whole list sorted: compares outlines
// regardless of drawing order and direction.
std::vector<Segment> undirectedSorted(std::vector<Segment> segments);
