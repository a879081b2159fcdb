/*
 * Checks a track record, packs it into one 32-bit word and turns that word into a frame's drawing
 * settings, where stored zeros become defaults.
 */
#include "unit/tracks_option.h"

bool TracksOption::set(const KX_TRACKS& record) {
    // These bounds also keep each number inside its 8 bits: 20 points and width 16 pack as
    // 0x101400, plus the flags.
    if (record.maxPoints > kMaxPoints || record.lineWidth > kMaxLineWidth) return false;
    packed_.store((record.flags & kKnownFlags) | record.maxPoints << 8 | record.lineWidth << 16,
                  std::memory_order_relaxed);
    return true;
}

KX_TRACKS TracksOption::get() const {
    const uint32_t packed = packed_.load(std::memory_order_relaxed);
    return {0, packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF};
}

TrackLook TracksOption::forFrame() const {
    const KX_TRACKS tracks = get();
    TrackLook look;
    look.on = (tracks.flags & KX_TRACKS_ON) != 0;
    look.centre = (tracks.flags & KX_TRACKS_CENTRE) != 0;
    look.maxPoints = tracks.maxPoints == 0 ? kMaxPoints : tracks.maxPoints;
    look.lineWidth = static_cast<float>(tracks.lineWidth == 0 ? 2 : tracks.lineWidth);
    return look;
}
