#pragma once

#include "drawlist/draw_list.h"
#include "drawlist/draw_types.h"
#include "text/label_cache.h"
#include "text/text_placement.h"

#include <cstdint>

// What a laid-out label is drawn with: its glyphs' colour and the style's plate and outline.
struct LabelInk {
    __KX_COLOR color{};
    bool plate = false;
    uint8_t plateAlpha = 0;
    bool outlineApart = false;  // each glyph's outline in a quad of its own, before the glyphs
    bool contrast = false;      // dark text gets a white plate and outline
};

// Records the form of the label, placed, into the list: the plates, the outlines drawn apart,
// the glyphs, each over every piece in turn. Takes no lock but for the frame's first plate,
// which the text lock gives the atlas's page for solid quads.
void replayLabel(const CachedLabel& label, const LaidOutText& form, const TextPlacement& placement,
                 int32_t windowHeight, const LabelInk& ink, CKXDrawList& list);
