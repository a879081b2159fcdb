#pragma once

#include "text/text_placement.h"

#include <cstdint>

// The pieces a label is drawn in: the whole text along its side (piece -1), or each character
// stacked (piece i is decoded character i). `count` includes the decoder's terminator, which is
// not drawn.
template <class Visit>
void forEachPiece(int32_t count, bool stacked, Visit&& visit) {
    if (!stacked) {
        visit(-1);
        return;
    }
    for (int32_t i = 0; i + 1 < count; ++i) visit(i);
}

// A piece's index among its form's pieces: the text along its side is the one piece 0.
inline int32_t pieceIndex(int32_t piece) { return piece < 0 ? 0 : piece; }

// One piece at its baseline origin (x, y) in OpenGL window coordinates, turned by `rotation`
// degrees about it: as glTranslatef and glRotatef would place it, in float.
struct PiecePlace {
    float x = 0.0f;
    float y = 0.0f;
    int64_t rotation = 0;
};

// Where each piece of a placed label goes, for lines of `lineHeight` in a window `windowHeight`
// tall.
class PiecePlacer {
public:
    PiecePlacer(const TextPlacement& placement, int32_t lineHeight, int32_t windowHeight);
    PiecePlace at(int32_t piece) const;

private:
    PiecePlace alongSide() const;
    PiecePlace stackedAt(int32_t index) const;

    const TextPlacement& placement_;
    int32_t lineHeight_;
    float windowHeight_;
    float offset_ = 0.0f;  // how far a stacked column moves down
    double cosine_ = 1.0;  // of the step from one stacked character to the next
    double sine_ = 0.0;
};
