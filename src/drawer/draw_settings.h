#pragma once

// What the drawer is told and tells back, apart from the geometry it draws: text style and
// sizing, where the video goes, what it sent.

#include <cstdint>

// How the drawer draws text until the next SetupDrawer, which brings back the default: no plate,
// no outline. Set once per frame by the port.
struct TextStyle {
    bool plate = false;       // a black quad at plateAlpha behind each text, advance x line height
    uint8_t plateAlpha = 0;
    bool outline = false;     // each glyph's stroked outline drawn dark under it
    bool atOutline = false;   // text stays at its outline: the caller keeps it off the edges
    bool contrast = false;    // plate and outline white behind dark text, black behind light
};

// A port's text size, for every text of its frames: the pixel size the window's width gives,
// scaled and given a floor.
struct TextSizing {
    uint16_t scalePercent = 100;
    uint16_t minPixels = 0;  // 0: no floor
};

// The size is given for a window 1024 pixels wide. A size of 0 or below stays without text.
inline int64_t textPixelSize(int32_t areaWidth, int32_t fontSize, const TextSizing& sizing) {
    int64_t pixels = static_cast<int64_t>(areaWidth) * fontSize / 1024;
    if (sizing.scalePercent != 100) pixels = pixels * sizing.scalePercent / 100;
    if (fontSize > 0 && pixels < sizing.minPixels) pixels = sizing.minPixels;
    return pixels;
}

// Where a frame goes inside the drawing area, as the port's KX_VIDEO_RECT gives it: area pixels,
// origin top left; a width or height of 0 is the whole area.
struct VideoRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t flags = 0;  // KX_VIDEO_*
    bool wholeArea() const { return width <= 0 || height <= 0; }
};

// What a drawer sent to OpenGL since its last SetupDrawer, and what text it made for that.
struct DrawCounts {
    uint32_t lines = 0;
    uint32_t glyphs = 0;
    uint32_t fontsBuilt = 0;
    uint32_t glyphsRasterised = 0;
};
