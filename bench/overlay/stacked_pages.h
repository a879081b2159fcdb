#pragma once

#include "drawlist/draw_list.h"

#include <string>
#include <vector>

// How a floor's texture holds pages of glyphs with their outlines: as the shaders read them (the
// glyph's coverage and its outline's), or mixed as fixed function's combiner reads them
// (luminance the glyph's share, alpha the glyph over its outline).
enum class PagePairs { AsShadersRead, MixedForFixedFunction };

// A frame's glyph pages stacked top to bottom in one texture's texels, each page with a copy of
// its first row above it and of its last row below, so that filtering at a page's edge reads
// what clamping to the page's own edge reads. One channel when no page holds outlines; else two
// for every page, one-channel pages given no outline.
struct StackedPages {
    int width = 1;
    int height = 1;
    int channels = 1;
    std::vector<unsigned char> texels;
    size_t pages = 0;
    // The outline grey of the quads over pages with outlines (-1 when there is none), and
    // whether they have more than one.
    float outlineGrey = -1.0f;
    bool greysDiffer = false;
    std::string error;
};

// Copies the pages the list's glyph runs sample and moves `glyphs` (the list's glyph vertices,
// in order) onto the stack. Takes the text lock; calls no GL.
StackedPages stackGlyphPages(const CKXDrawList& list, PagePairs pairs,
                             std::vector<CKXDrawList::GlyphVertex>& glyphs);
