/*
 * Gives ids to one frame's detections by matching them with tracks kept from earlier frames.
 * Candidate pairs are scored, sorted and taken greedily; then unmatched tracks age and may be
 * dropped, and unmatched detections start new tracks. Tracks and the next id persist between
 * calls, so frames must come in order.
 */
#include "iou_tracker.h"

#include <algorithm>
#include <tuple>

double intersectionOverUnion(const cv::Rect& a, const cv::Rect& b) {
    const double common = (a & b).area();
    // Two 10x10 boxes 5 pixels apart in x share 50 of 150 pixels: 0.33, just enough to match.
    const double either = static_cast<double>(a.area()) + b.area() - common;
    return either > 0 ? common / either : 0.0;
}

void IouTracker::assign(std::vector<Detection>& detections) {
    // Every (overlap, track, detection) pair worth matching, best first.
    std::vector<std::tuple<double, size_t, size_t>> pairs;
    for (size_t t = 0; t < tracks_.size(); ++t)
        for (size_t d = 0; d < detections.size(); ++d) {
            if (tracks_[t].cls != detections[d].cls) continue;
            const double overlap = intersectionOverUnion(tracks_[t].box, detections[d].box);
            if (overlap >= kMinOverlap) pairs.emplace_back(overlap, t, d);
        }
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<bool> trackTaken(tracks_.size(), false), detectionTaken(detections.size(), false);
    for (const auto& [overlap, t, d] : pairs) {
        if (trackTaken[t] || detectionTaken[d]) continue;
        trackTaken[t] = detectionTaken[d] = true;
        detections[d].id = tracks_[t].id;
        tracks_[t].box = detections[d].box;
        tracks_[t].missed = 0;
    }
    for (size_t t = 0; t < trackTaken.size(); ++t)
        if (!trackTaken[t]) ++tracks_[t].missed;
    // Erasing shifts the indices trackTaken relies on, so it follows the ageing loop. A track goes
    // on its sixth miss in a row.
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [](const Track& t) { return t.missed > kMaxMissed; }),
                  tracks_.end());
    for (size_t d = 0; d < detections.size(); ++d)
        if (!detectionTaken[d]) {
            detections[d].id = nextId_++;
            tracks_.push_back({detections[d].cls, detections[d].id, detections[d].box, 0});
        }
}
