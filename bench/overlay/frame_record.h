#pragma once

#include "drawlist/draw_types.h"

#include <cstdint>
#include <string>
#include <vector>

class GlWindow;
class OverlayPort;

// One line as it reaches OpenGL: whole pixels from the bottom left, in the pen's colour.
struct RecordedLine {
    int32_t x1, y1, x2, y2;
    __KX_COLOR color;
};

// One piece of text as it reaches OpenGL: its baseline origin in OpenGL window coordinates and
// its rotation, at a pixel size of the window.
struct RecordedText {
    std::string utf8;
    std::wstring decoded;
    int32_t pixelSize;
    float x, y;
    int64_t rotation;
    __KX_COLOR color;
};

// Everything one frame of a port draws, in drawing order within each kind.
struct FrameRecord {
    std::vector<RecordedLine> lines;
    std::vector<RecordedText> texts;
    // Texts stacked character by character, which the floor and the peer do not lay out.
    int stackedTexts = 0;
};

// Draws one frame of the port through a drawer that notes every line and text it sends.
FrameRecord recordFrame(const OverlayPort& port, const GlWindow& window);
