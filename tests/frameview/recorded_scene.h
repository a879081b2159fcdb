#pragma once

#include "kestrix.h"
#include "heavy_scene.h"

#include <cstdint>
#include <vector>

// Ports holding the scenes the recorded frame is checked with, and records through KX_Ioctl.
namespace recorded {

// The heavy scene of the benchmark (multiple 1) into an open port, objects and motion enabled.
void feedHeavyScene(int port, const HeavyScene& scene);

// The demo's street (seed 109) up to frame 4, as kxdemo feeds it; drawn at kDemoFrame.
constexpr uint32_t kDemoFrame = 4;
void feedDemoStreet(int port);
uint32_t demoPts();

// A set of shapes of every kind (a filled zone, a counting line with direction marks, an arrow, a
// filled circle, dots, a text) and tracks behind the objects: the blended lines and filled
// triangles of a frame.
void setShapesAndTracks(int port);

// KX_VIDEO_RECT's values, for a record's rectangle.
struct Rect {
    uint32_t flags = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct Record {
    int status = 0;
    const KX_FRAME_VIEW* view = nullptr;
};
Record recordFrame(int port, int width, int height, uint32_t frameNo, uint32_t pts,
                   const Rect& rect = {});
int releaseFrame(int port);

// A copy of everything a view points to, to compare views and to check one stayed as it was.
struct ViewCopy {
    uint32_t sequence = 0;
    std::vector<KX_FRAME_VERTEX> vertices;
    std::vector<uint32_t> indices;
    std::vector<KX_FRAME_COMMAND> commands;
    struct Page {
        KX_FRAME_PAGE record;
        std::vector<uint8_t> pixels;
    };
    std::vector<Page> pages;
};
ViewCopy copyView(const KX_FRAME_VIEW& view);
bool sameContents(const ViewCopy& a, const ViewCopy& b);

}  // namespace recorded
