#pragma once

#include <cstdint>

// Whether the selection moves a history's box between two of its entries, and how far apart
// their stamps may lie for that; whether the analyser's reports are complete, so that only the
// objects of the report in force are drawn. Off by default: the nearest entry is drawn as stored.
struct FrameTracking {
    bool interpolate = false;
    uint32_t maxGapPts = 250;
    bool completeReports = false;
};

// The gap a host's 0 stands for.
constexpr uint32_t kDefaultTrackingGap = 250;
