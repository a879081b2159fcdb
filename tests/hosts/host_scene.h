#pragma once

#include "host_contexts.h"

#include <cstdint>
#include <string>
#include <vector>

// Frame 4 of the demo's street scene (faces with Latin and Chinese names, vehicles, pedestrians,
// goods, a motion grid) on a port of its own, open while this lives.
class HostScene {
public:
    // `labelStyle`: KX_LABEL_* flags set on the port (0: none sent).
    explicit HostScene(int port, uint32_t labelStyle = 0);
    ~HostScene();
    HostScene(const HostScene&) = delete;
    HostScene& operator=(const HostScene&) = delete;

    // KX_Draw_PTS of the scene's frame into the current context.
    int draw(void* display, unsigned long window) const;

private:
    int port_;
    uint32_t pts_ = 0;
    uint32_t frame_ = 4;
};

// The corners of every box the analyser reports for the scene's frame, in pixels of an area of
// this size, rows from the top.
std::vector<std::pair<int, int>> sceneBoxCorners(int width, int height);

// The fixed-function picture of the scene: a GLX compatibility context with the host's
// projection, on a fresh port, in an X window of this size.
// `grey`: the level the window is cleared to first (plates and outlines are dark).
Picture fixedFunctionPicture(int width, int height, int port, uint32_t labelStyle = 0,
                             float grey = 0.0f);

struct PictureDifference {
    int differing = 0;  // pixels where some channel differs by more than the tolerance
    int lit = 0;        // pixels not black in either picture
    int largest = 0;    // the largest channel difference
};
PictureDifference compare(const Picture& a, const Picture& b, int channelTolerance);
// Pixels that are not black.
int litCount(const Picture& picture);
// A lit pixel within `radius` of (x, y).
bool litNear(const Picture& picture, int x, int y, int radius);
// Writes the picture as a PNG beside the test's output, for a person to look at.
void savePicture(const Picture& picture, const std::string& name);
