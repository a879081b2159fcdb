#pragma once

#include <cstdint>

// Whether the selection moves a history's box between two of its entries, and how far apart
// their stamps may lie for that; whether the analyser's reports are complete, so that only the
// objects of the report in force are drawn; whether each drawn object's path is copied with it.
// Off by default: the nearest entry is drawn as stored, without a path.
struct FrameTracking {
    bool interpolate = false;
    uint32_t maxGapPts = 250;
    bool completeReports = false;
    // Each selected history's path to the drawn entry (CKXFrameObjects::path), for tracks and
    // crossing counts.
    bool paths = false;
};

// The gap a host's 0 stands for.
constexpr uint32_t kDefaultTrackingGap = 250;
