#pragma once

// A wide line as the quad that covers the pixels a GL implementation lights for it, for contexts
// without wide lines (core profiles allow only width 1, OpenGL ES may) and for recorded frames,
// which hosts draw as triangles. As GL's non-antialiased
// wide lines do, the line is widened along its minor axis only: an x-major line by width / 2 up
// and down, a y-major one left and right, so its ends stay cut square to that axis. Lines whose
// |dx| equals |dy| count as x-major. On Mesa's llvmpipe this lights the very pixels of a 3-pixel
// GL line for every line with whole-pixel ends that is not at 45 degrees; those at 45 degrees may
// differ by up to four pixels at their ends.
struct LineQuad {
    // The corners in order around the quad: start, end, then back along the other side.
    float x[4];
    float y[4];
};

LineQuad lineQuad(float x1, float y1, float x2, float y2, float width);
