#pragma once

// Stable ids for detections from frame to frame: a detection takes the id of the track of its
// class it overlaps most (intersection over union at least kMinOverlap), else a new one. A track
// not seen for kMaxMissed analysed frames is forgotten. Greedy, best overlap first: enough for
// people walking at the frame rates of a street camera.

#include "frame_report.h"

#include <vector>

class IouTracker {
public:
    static constexpr double kMinOverlap = 0.3;
    static constexpr int kMaxMissed = 5;

    // Sets the id of every detection of one analysed frame.
    void assign(std::vector<Detection>& detections);

private:
    struct Track {
        ObjectClass cls;
        int id;
        cv::Rect box;
        int missed;
    };
    std::vector<Track> tracks_;
    int nextId_ = 1;
};

double intersectionOverUnion(const cv::Rect& a, const cv::Rect& b);
