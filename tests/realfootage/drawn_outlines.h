#pragma once

// Where a player drew an analyser's boxes and motion cells in a saved picture, measured against
// where the library puts the reported geometry: analysis units (0..8192) scaled onto the video's
// rectangle in the window.

#include "picture_checks.h"
#include "sidecar_reports.h"

#include <optional>
#include <vector>

// The video's rectangle in the window, y downward: the whole window when the picture fills it.
struct PicturePlace {
    int x, y, width, height;
};

// The object's box in window pixels, as the library scales it.
OverlayObject boxOnScreen(const ReportedObject& object, const PicturePlace& place);

// One box edge: where it should be, and how far the line drawn in the box's colour lies from
// there (the median over points along the middle of the edge of the distance to the middle of
// the nearest run of that colour within 4 pixels across). None when the colour is there at
// fewer than half the points; not measured at all when the edge lies on the picture's border,
// where the line is cut.
struct EdgeMeasure {
    const char* side;
    float expected;
    std::optional<float> offset;
};
std::vector<EdgeMeasure> measureEdges(const kxpng::Image& image, const OverlayObject& box,
                                      const PicturePlace& place);

// Whether the object's left and right sides lie clear of every side of these boxes in its
// colour, so that the side edge score tells whether it is drawn.
bool sidesClearOf(const OverlayObject& box, const std::vector<OverlayObject>& drawn);

// Points along the grid's cell edges: those of moving cells' outlines and how many of them are
// drawn in the motion colour, and those between two still cells and how many of them are.
struct CellEdgeCoverage {
    int movingPoints = 0, movingDrawn = 0;
    int stillPoints = 0, stillDrawn = 0;
};
CellEdgeCoverage cellEdgeCoverage(const kxpng::Image& image, const ReportedGrid& grid,
                                  const PicturePlace& place);

// How far the picture inside the video's rectangle lies from a decoded frame: the mean summed
// channel difference (0..765) at every other pixel, leaving out those in the overlay's pure
// colours.
double frameDistance(const kxpng::Image& shown, const PicturePlace& place,
                     const kxpng::Image& frame);
