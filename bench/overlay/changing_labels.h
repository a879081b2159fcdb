#pragma once

#include "heavy_scene.h"

#include <vector>

// The heavy scene reported again every frame with some of its labels' values changed, as an
// analyser's scores and poses change: each report is a new frame, later by one frame number and
// 40 ticks, and a changed label shows a value no recent frame showed.
class ChangingLabels {
public:
    explicit ChangingLabels(const HeavyScene& scene);
    ChangingLabels(const ChangingLabels&) = delete;
    ChangingLabels& operator=(const ChangingLabels&) = delete;

    // The next frame with `labels` labels changed (the faces' scores first, then their fuzziness,
    // yaw, size and temperature), reported to the port; at most five a face.
    void reportNext(int port, int labels);
    uint32_t frameNo() const { return frameNo_; }
    uint32_t pts() const { return pts_; }

private:
    void change(int labels);

    std::vector<RV_KX_INTL_OBJECT> objects_;
    std::vector<RV_KX_OBJECT_FACE> faces_;
    std::vector<RV_KX_OBJECT_TRAFFIC> vehicles_;
    std::vector<RV_KX_OBJECT_BODY> bodies_;
    RV_KX_MOTION_FULL motion_;
    uint32_t frameNo_;
    uint32_t pts_;
    int round_ = 0;
};

// The texts of the 1× heavy frame, against which the changed labels are a share.
constexpr int kHeavyTexts = 384;
