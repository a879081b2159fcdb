#include "text/label_replay.h"

#include "text/glyph_atlas.h"
#include "text/label_pieces.h"
#include "text/text_lock.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rec. 709 luminance: dark text gets a white backing when the style asks for contrast.
__KX_COLOR backingFor(__KX_COLOR text, bool contrast) {
    const float luminance = 0.2126f * text.r + 0.7152f * text.g + 0.0722f * text.b;
    if (contrast && luminance < 0.5f) return {1.0f, 1.0f, 1.0f};
    return {0.0f, 0.0f, 0.0f};
}

// A label's pieces all turn by its rotation: its cosine and sine are taken once.
struct Turn {
    Turn() = default;
    // Out of line, so that the table below is filled by the same calls as any other rotation.
    [[gnu::noinline]] explicit Turn(int64_t rotation) {
        // As OpenGL builds a rotation matrix about z.
        const float radians = static_cast<float>(static_cast<double>(rotation) * kPi / 180.0);
        cosine = rotation == 0 ? 1.0f : std::cos(radians);
        sine = rotation == 0 ? 0.0f : std::sin(radians);
    }
    float cosine = 1.0f, sine = 0.0f;
};

// The rotations placeText gives, 0 to 360 degrees, turned once for every label: text along a
// box's upper side turns by 360, whose sine is not 0.
constexpr int64_t kTurnedRotations = 361;

struct TurnTable {
    TurnTable() {
        for (int64_t rotation = 0; rotation < kTurnedRotations; ++rotation)
            turns[rotation] = Turn(rotation);
    }
    Turn turns[kTurnedRotations];
};

Turn turnOf(int64_t rotation) {
    static const TurnTable table;
    if (rotation < 0 || rotation >= kTurnedRotations) return Turn(rotation);
    return table.turns[rotation];
}

CKXDrawList::GlyphPlacement placementAt(const PiecePlace& place, const Turn& turn,
                                        __KX_COLOR color) {
    CKXDrawList::GlyphPlacement at;
    at.originX = place.x;
    at.originY = place.y;
    at.cosine = turn.cosine;
    at.sine = turn.sine;
    at.color = color;
    return at;
}

// The atlas's page for solid quads, taken once a frame by the first plate.
uint32_t solidPageUnderLock() {
    ZR_Guard guard(&textLock());
    return glyphAtlas().solidPage();
}

// Records one label's pieces into the list, one kind of quad at a time.
class LabelReplayer {
public:
    LabelReplayer(const CachedLabel& label, const LaidOutText& form, int64_t rotation,
                  const LabelInk& ink, CKXDrawList& list)
        : label_(label), form_(form), turn_(turnOf(rotation)), ink_(ink),
          backing_(backingFor(ink.color, ink.contrast)), list_(list) {}

    // The plate: the piece's advance wide, from the font's descender to its ascender, turned
    // with the text. A solid quad in the glyph run, so that plates cost no run of their own.
    void plate(int32_t piece, const PiecePlace& place) {
        const float width = form_.pieces[pieceIndex(piece)].advance;
        const float box[4] = {0.0f, label_.ascender, width, label_.descender};
        const float alpha = static_cast<float>(ink_.plateAlpha) / 255.0f;
        if (list_.solidPage() == CKXDrawList::kNoPage) {
            const uint32_t page = solidPageUnderLock();
            if (page == CKXDrawList::kNoPage) return;  // out of memory: no plate
            list_.setSolidPage(page);
        }
        list_.addSolidQuad(box, placementAt(place, turn_, backing_), alpha);
    }

    // The outline where the backend draws it apart: each glyph's stroked bitmap, in the backing
    // colour, drawn before the whole text so that it never covers a neighbouring glyph. One
    // extra quad a glyph.
    void outline(int32_t piece, const PiecePlace& place) {
        const int32_t index = pieceIndex(piece);
        const uint32_t first = index == 0 ? 0 : form_.pieces[index - 1].outlinesEnd;
        quads(form_.outlines, first, form_.pieces[index].outlinesEnd, place);
    }

    void glyphs(int32_t piece, const PiecePlace& place) {
        const int32_t index = pieceIndex(piece);
        const uint32_t first = index == 0 ? 0 : form_.pieces[index - 1].glyphsEnd;
        list_.noteColor(ink_.color);
        quads(form_.glyphs, first, form_.pieces[index].glyphsEnd, place);
    }

private:
    // The quads of one piece in the order laid out. An outline drawn apart takes the backing
    // colour; a glyph paired with its outline takes the backing's grey for it.
    void quads(const std::vector<LaidOutQuad>& laid, uint32_t first, uint32_t end,
               const PiecePlace& place) {
        CKXDrawList::GlyphPlacement at = placementAt(place, turn_, ink_.color);
        const __KX_COLOR ink = ink_.color, backing = backing_;
        const float grey = backing.r;  // black or white
        for (uint32_t i = first; i < end; ++i) {
            const LaidOutQuad& quad = laid[i];
            at.color = quad.outline ? backing : ink;
            list_.addGlyphBox(quad.box, at, quad.page, quad.paired ? grey : 0.0f);
        }
    }

    const CachedLabel& label_;
    const LaidOutText& form_;
    const Turn turn_;
    const LabelInk& ink_;
    const __KX_COLOR backing_;  // of the plate and the outline
    CKXDrawList& list_;
};

}  // namespace

void replayLabel(const CachedLabel& label, const LaidOutText& form, const TextPlacement& placement,
                 int32_t windowHeight, const LabelInk& ink, CKXDrawList& list) {
    list.setGlyphPages(&glyphAtlas());
    LabelReplayer replayer(label, form, placement.rotation, ink, list);
    const PiecePlacer placer(placement, label.lineHeight, windowHeight);
    const int32_t count = label.decodedCount;
    const bool stacked = placement.stacked;
    if (ink.plate)
        forEachPiece(count, stacked, [&](int32_t p) { replayer.plate(p, placer.at(p)); });
    if (ink.outlineApart)
        forEachPiece(count, stacked, [&](int32_t p) { replayer.outline(p, placer.at(p)); });
    forEachPiece(count, stacked, [&](int32_t p) { replayer.glyphs(p, placer.at(p)); });
}
