/*
 * Works out the baseline origin of each piece of a placed label. The constructor takes a stacked
 * column's shift and step direction once, and at() applies them to every piece. The placement is
 * held by reference, so it must outlive the placer.
 */
#include "text/label_pieces.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

PiecePlacer::PiecePlacer(const TextPlacement& placement, int32_t lineHeight,
                         int32_t windowHeight)
    : placement_(placement), lineHeight_(lineHeight),
      windowHeight_(static_cast<float>(windowHeight)) {
    if (!placement.stacked) return;
    // An anchor less than one line below the window's top edge moves the column down.
    if (placement.anchorY > static_cast<float>(-lineHeight))
        offset_ = placement.anchorY + static_cast<float>(lineHeight);
    cosine_ = std::cos(placement.step * kPi / 180);
    sine_ = std::sin(placement.step * kPi / 180);
}

PiecePlace PiecePlacer::at(int32_t piece) const {
    return piece < 0 ? alongSide() : stackedAt(piece);
}

// The baseline lies one line below the anchor.
PiecePlace PiecePlacer::alongSide() const {
    const float baseline = placement_.anchorY - static_cast<float>(lineHeight_);
    return {placement_.anchorX, windowHeight_ + baseline, placement_.rotation};
}

PiecePlace PiecePlacer::stackedAt(int32_t index) const {
    // Widened before multiplying, so a long column cannot overflow 32 bits.
    const int64_t along = static_cast<int64_t>(index) * lineHeight_;
    const float x = static_cast<float>(placement_.anchorX + along * cosine_ + 1.0);
    float y = static_cast<float>(placement_.anchorY + along * sine_ + 1.0);
    // An anchor at -5 with lines of 20 gives an offset of 15, so the first character lands at -5 +
    // 1 - 15 = -19.
    if (offset_ != 0.0f) y -= offset_;
    return {x, windowHeight_ + y, placement_.rotation};
}
