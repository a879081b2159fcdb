#pragma once

// The street scene as a tool's video and its analyser both (kxdemo, a wall's tile): each frame
// painted where the command line puts the picture, each frame's report handed to the port on the
// analyser's thread, the analysis lead ahead of the picture.

#include "analysis_feed.h"
#include "host_options.h"
#include "kx_scene.h"
#include "street_painter.h"

#include <cstdint>

class PaintedStreet {
public:
    // The scene of the options' seed, frame rate and PTS rate, reporting to `port`.
    PaintedStreet(const HostOptions& options, int port);

    // The frame in the picture's rectangle of a window of this size (pictureRect), nothing of it
    // in the bars beside; over the whole window when there is no rectangle.
    void paint(uint32_t frame, int width, int height) const;
    // The stamp the frame is shown with.
    uint32_t pts(uint32_t frame) const { return scene_.displayPts(frame); }

    const kxscene::Scene& scene() const { return scene_; }
    AnalysisFeed& feed() { return feed_; }

private:
    const HostOptions options_;
    const kxscene::Scene scene_;
    const StreetPainter painter_;
    AnalysisFeed feed_;
};
