#pragma once

#include "drawlist/draw_types.h"
#include "text/label_cache.h"

#include <cstdint>

class CKXRecordingFont;

// A label's text decoded for its font: at most kMaxBytes bytes of it are read.
struct DecodedLabel {
    static constexpr int32_t kMaxBytes = 500;

    explicit DecodedLabel(const char* text);

    wchar_t text[kMaxBytes + 1];
    int32_t count;  // the decoder's, the terminator included
};

// One of the forms a label is laid out in: along its side or stacked, with or without plate,
// with no outline, one apart or one paired with each glyph.
struct LabelForm {
    bool stacked = false;
    bool plate = false;
    bool outline = false;
    bool paired = false;  // the outline in one quad with its glyph; only with `outline`

    int index() const { return CachedLabel::formOf(stacked, plate, outline, paired); }
};

// The label's line metrics from its font; every form goes when they come from another font.
void syncLabelMetrics(CachedLabel& label, CKXRecordingFont& font, int32_t decodedCount);

// Lays the form of the decoded text out with the font into `laidOut`: the plates' advances, the
// outlines, the glyphs, in that order, which is the order their bitmaps enter the atlas. The
// pages it samples are held by the frame of `frameStamp`, and their marks kept with it. By the
// thread holding the font's set.
void layOutForm(CKXRecordingFont& font, const DecodedLabel& decoded, const LabelForm& form,
                uint64_t frameStamp, LaidOutText& laidOut);

// The extent of the decoded text drawn along its side, relative to its anchor. By the thread
// holding the font's set.
TextExtent measureText(CKXRecordingFont& font, const DecodedLabel& decoded);
