/*
 * Lays decoded text out with a font into the quads a cached label keeps, and measures it.
 * syncLabelMetrics() ties the label to the current fonts' generation and empties it when that has
 * changed, so it belongs before the forms and the extent are filled. layOutForm() then runs one
 * pass over the pieces for each kind of quad, through a FormLayer that appends to the form's
 * shared lists and notes where each piece ends.
 */
#include "text/label_forms.h"

#include "text/label_pieces.h"
#include "text/recording_font.h"
#include "text/text_placement.h"
#include "text/utf8_decode.h"

#include <algorithm>

DecodedLabel::DecodedLabel(const char* source)
    : count(decodeTextForFont(text, source, kMaxBytes)) {}

void syncLabelMetrics(CachedLabel& label, CKXRecordingFont& font, int32_t decodedCount) {
    // Read before the metrics, so a font change meanwhile leaves the label with the older number
    // and the next call refills it. A new label holds 0 while the counter starts at 1, so it is
    // filled too.
    const uint64_t generation = recordingFontsGeneration();
    if (label.fontsGeneration == generation) return;
    label = CachedLabel{};
    label.fontsGeneration = generation;
    label.lineHeight = static_cast<int32_t>(truncateToInt64(font.LineHeight()));
    label.ascender = font.Ascender();
    label.descender = font.Descender();
    label.decodedCount = decodedCount;
}

namespace {

// Positions do not matter here: the quads are kept relative to each piece's origin.
class FormLayer {
public:
    FormLayer(CKXRecordingFont& font, const DecodedLabel& decoded, uint64_t frameStamp,
              LaidOutText& laidOut)
        : font_(font), decoded_(decoded), frameStamp_(frameStamp), laidOut_(laidOut) {}

    void layPlate(int32_t piece) {
        laidOut_.pieces[pieceIndex(piece)].advance = font_.Advance(textOf(piece), lengthOf(piece));
    }

    void layOutline(int32_t piece) {
        record(piece, &laidOut_.outlines, true, false);
        // A running end, not a count: pieces of one, no and one quad end at 1, 1 and 2, so the
        // blank piece spans 1 to 1.
        laidOut_.pieces[pieceIndex(piece)].outlinesEnd =
            static_cast<uint32_t>(laidOut_.outlines.size());
    }

    void layGlyphs(int32_t piece, bool paired) {
        record(piece, &laidOut_.glyphs, false, paired);
        laidOut_.pieces[pieceIndex(piece)].glyphsEnd =
            static_cast<uint32_t>(laidOut_.glyphs.size());
    }

private:
    const wchar_t* textOf(int32_t piece) const {
        return piece < 0 ? decoded_.text : decoded_.text + piece;
    }
    // A negative length makes the font read up to the terminator.
    static int lengthOf(int32_t piece) { return piece < 0 ? -1 : 1; }

    void record(int32_t piece, std::vector<LaidOutQuad>* quads, bool outline, bool paired) {
        GlyphTarget target;
        target.outline = outline;
        target.pairedOutline = paired;
        // With this list set, the font's glyphs append their quads here instead of drawing them.
        target.laidOut = quads;
        target.laidOutPages = &laidOut_.pages;
        target.frameStamp = frameStamp_;
        font_.record(textOf(piece), lengthOf(piece), target);
    }

    CKXRecordingFont& font_;
    const DecodedLabel& decoded_;
    uint64_t frameStamp_;
    LaidOutText& laidOut_;
};

}  // namespace

void layOutForm(CKXRecordingFont& font, const DecodedLabel& decoded, const LabelForm& form,
                uint64_t frameStamp, LaidOutText& laidOut) {
    const int32_t count = decoded.count;
    // Set back to true only at the very end, so a form whose layout throws midway stays marked as
    // not made.
    laidOut.made = false;
    // A count of 4 is three characters and the terminator, so three pieces; the max keeps a count
    // of 0 from becoming a huge size.
    laidOut.pieces.assign(form.stacked ? static_cast<size_t>(std::max(0, count - 1)) : 1,
                          LaidOutPiece{});
    laidOut.outlines.clear();
    laidOut.glyphs.clear();
    laidOut.pages.clear();
    FormLayer layer(font, decoded, frameStamp, laidOut);
    const bool paired = form.outline && form.paired;
    if (form.plate)
        forEachPiece(count, form.stacked, [&](int32_t piece) { layer.layPlate(piece); });
    if (form.outline && !paired)
        forEachPiece(count, form.stacked, [&](int32_t piece) { layer.layOutline(piece); });
    forEachPiece(count, form.stacked, [&](int32_t piece) { layer.layGlyphs(piece, paired); });
    laidOut.made = true;
}

TextExtent measureText(CKXRecordingFont& font, const DecodedLabel& decoded) {
    // BBox and Advance do not note the text's code blocks as record() does, so it is done here.
    font.noteText(decoded.text, -1);
    // The baseline lies one line below the side, as PiecePlacer puts it.
    const float line = static_cast<float>(truncateToInt64(font.LineHeight()));
    const FTBBox ink = font.BBox(decoded.text);
    const float advance = font.Advance(decoded.text);
    // Glyph quads snap to whole pixels, and an outline adds one on every side.
    const float margin = 2.0f;
    TextExtent extent;
    // With ink starting at -1.5 the left is -3.5; with ink starting at 3 it is -2, since the
    // origin always counts.
    extent.left = std::min(0.0f, ink.Lower().Xf()) - margin;
    extent.right = std::max(advance, ink.Upper().Xf()) + margin;
    extent.top = line - std::max(ink.Upper().Yf(), font.Ascender()) - margin;
    extent.bottom = line - std::min(ink.Lower().Yf(), font.Descender()) + margin;
    return extent;
}
