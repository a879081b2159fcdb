#include "unit/tracking_option.h"

#include "kestrix.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int kDone = 0;
constexpr int kBadRecord = -2;
constexpr uint32_t kKnownFlags = KX_TRACK_INTERPOLATE;

// Whether the host's buffer holds a record whose size field claims at least the first version
// and no more bytes than the length gives. The buffer need not be aligned.
bool recordFits(const void* data, int length) {
    uint32_t size = 0;
    if (data == nullptr || length < static_cast<int>(sizeof size)) return false;
    std::memcpy(&size, data, sizeof size);
    return size >= sizeof(KX_TRACKING) && static_cast<uint32_t>(length) >= size;
}

}  // namespace

void TrackingOption::set(uint32_t flags, uint32_t maxGapPts) {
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
            values.maxGapPts == 0 ? kDefaultTrackingGap : values.maxGapPts};
}

bool isTrackingCommand(int command) {
    return command == KX_IOCTL_SET_TRACKING || command == KX_IOCTL_GET_TRACKING;
}

int trackingIoctl(TrackingOption& option, int command, void* data, int length) {
    if (!recordFits(data, length)) return kBadRecord;
    // Only the first version's fields are read or written; a longer record's rest is the host's.
    auto* bytes = static_cast<unsigned char*>(data);
    constexpr size_t kFlags = offsetof(KX_TRACKING, flags);
    constexpr size_t kGap = offsetof(KX_TRACKING, maxGapPts);
    TrackingOption::Values values{};
    if (command == KX_IOCTL_SET_TRACKING) {
        std::memcpy(&values.flags, bytes + kFlags, sizeof values.flags);
        std::memcpy(&values.maxGapPts, bytes + kGap, sizeof values.maxGapPts);
        option.set(values.flags, values.maxGapPts);
    } else {
        values = option.get();
        std::memcpy(bytes + kFlags, &values.flags, sizeof values.flags);
        std::memcpy(bytes + kGap, &values.maxGapPts, sizeof values.maxGapPts);
    }
    return kDone;
}
