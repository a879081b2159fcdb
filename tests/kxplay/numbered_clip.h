#pragma once

// A clip whose frames show their own index, and a sidecar whose frame N reports that index, for
// the players' frame numbering: a picture saved as frame N must show the clip's frame N under
// the sidecar's frame N.

#include "kx_png.h"

#include <string>
#include <vector>

// Small, and long enough for mpv's estimate of frame numbers from the time to collide.
constexpr int kNumberedWidth = 96, kNumberedHeight = 64, kNumberedFrames = 200;
// The rate Megamind.avi (opencv-doc) has in its AVI header, 2997/125.
constexpr double kNumberedFps = 2997.0 / 125.0;

// The clip in DIR: the upper half shows frame N's index in eight stripes, bit k white in stripe
// k. Empty when ffmpeg could not make it.
std::string makeNumberedClip(const std::string& dir);

// JSON lines for frames 0 .. frames-1 numbered from `first`, stamped at `fps`: for every bit k
// of the index, a face with id k, its box alone drawn, in the lower half of stripe k.
void writeNumberedSidecar(const std::string& path, double fps, int frames, int first = 0);

// The index the picture's video shows, and the one its boxes show; -1 when a stripe is unclear.
int videoIndexOf(const kxpng::Image& picture);
int overlayIndexOf(const kxpng::Image& picture);

// DIR holds exactly the pictures frame-000000.png .. of `frames` frames, and picture N shows the
// clip's frame N with the boxes of the sidecar's frame N, and no others.
void expectEveryFrameUnderItsNumber(const std::string& dir, int frames);
