#pragma once

// Reading a saved kxplay picture: which frame of the clip it shows, and whether the overlay's
// boxes and labels stand where the scene puts them.

#include "kx_png.h"
#include "kx_scene.h"

#include <cstdint>
#include <vector>

// The median, over the band of ffmpeg's test pattern that scrolls from frame to frame, of the
// summed channel differences between two pictures of one size.
int movingBandDistance(const kxpng::Image& a, const kxpng::Image& b);
// The number of the decoded frame the picture shows (the nearest by that distance), looking at
// frames from `first` to `last`.
int closestFrame(const kxpng::Image& shown, const std::vector<kxpng::Image>& decoded, int first,
                 int last);

// One reported object as the library draws it on a window of the picture's size, with its box in
// window pixels (y downward) and the first row of its label column.
struct OverlayObject {
    int classId;
    int objectId;
    uint32_t colour;  // 0xBBGGRR as in dwColor
    float left, top, right, bottom;
    float labelLeft, labelRight, labelBottom;
};
std::vector<OverlayObject> overlayAt(const kxscene::Scene& scene, uint32_t frame, int width,
                                     int height);

// The share of points along the box's left and right edges that are drawn in its colour (within
// two pixels): near 1 where the box is drawn, near 0 where it is not.
double sideEdgeScore(const kxpng::Image& image, const OverlayObject& object);
// Pixels in the first row of the object's label column that the overlay changed: text is blended
// over the video, so it is told by how far it lies from the decoded frame, not by its colour.
int labelPixels(const kxpng::Image& shown, const kxpng::Image& video, const OverlayObject& object);
// Whether text in the object's colour stands out from the video behind its first label row.
bool labelContrasts(const kxpng::Image& video, const OverlayObject& object);
// Whether the object's box and the first row of its label column lie wholly in the picture.
bool wholeInside(const kxpng::Image& image, const OverlayObject& object);
