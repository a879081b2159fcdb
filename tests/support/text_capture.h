#pragma once

#include "support/gl_window.h"

#include <functional>
#include <ostream>
#include <vector>

class CLinuxDrawer;
class FTFont;

// The bounding box of one glyph quad in window coordinates (origin bottom left). FTGL's quads may
// come back from feedback as polygons of 3 or 4 vertices, so only their boxes are compared.
struct GlyphBox {
    float minX, minY, maxX, maxY;
};
std::ostream& operator<<(std::ostream& out, const GlyphBox& box);

// Boxes of the polygons that reach OpenGL while draw runs, in drawing order.
std::vector<GlyphBox> glyphBoxesOf(const std::function<void()>& draw);

// The boxes FTGL draws for text with its baseline origin at (x, y) in OpenGL window coordinates,
// unrotated.
std::vector<GlyphBox> referenceGlyphBoxes(FTFont& font, const wchar_t* text, int length, float x,
                                          float y);

void expectSameBoxes(const std::vector<GlyphBox>& actual, const std::vector<GlyphBox>& expected,
                     float tolerance = 0.01f);

// What SetupDrawer records for the window.
void sizeDrawerFor(CLinuxDrawer& drawer, const GlWindow& window);

// Pixels whose red, green or blue is above the threshold, within a top-down RGB image.
struct LitPixels {
    int count = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // top-down window rows
    bool allRed = true;  // every lit pixel has red above green and blue by a clear margin
};
LitPixels litPixels(const std::vector<unsigned char>& rgb, int width, int height,
                    int threshold = 64);
