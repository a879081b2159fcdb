#pragma once

#include <cstdint>

// Fonts and glyph bitmaps made by the calling thread. Per thread, because fonts are shared by
// every port and a draw makes its text on the thread it runs on: a drawer tells what its own
// frame made from the difference, with no lock and no other port's work in it.
struct TextMakeCounts {
    uint64_t fontsBuilt = 0;
    uint64_t glyphsRasterised = 0;
};

TextMakeCounts& threadTextMakeCounts();
