/*
 * Packs the tracking flags and the gap into one 64-bit word and unpacks them again for the frame
 * selection, which is given the default gap where 0 was stored.
 */
#include "unit/tracking_option.h"

#include "kestrix.h"

namespace {

constexpr uint32_t kKnownFlags = KX_TRACK_INTERPOLATE | KX_TRACK_COMPLETE_REPORTS;

}  // namespace

void TrackingOption::set(uint32_t flags, uint32_t maxGapPts) {
    // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined.
    packed_.store((static_cast<uint64_t>(flags & kKnownFlags) << 32) | maxGapPts,
                  std::memory_order_relaxed);
}

TrackingOption::Values TrackingOption::get() const {
    const uint64_t packed = packed_.load(std::memory_order_relaxed);
    return {static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed)};
}

FrameTracking TrackingOption::forFrame() const {
    const Values values = get();
    return {(values.flags & KX_TRACK_INTERPOLATE) != 0,
            values.maxGapPts == 0 ? kDefaultTrackingGap : values.maxGapPts,
            (values.flags & KX_TRACK_COMPLETE_REPORTS) != 0};
}
