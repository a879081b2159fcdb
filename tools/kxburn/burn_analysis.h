#pragma once

// The analyser of the clip being burned: the --metadata file read as kxplay reads it, or else the
// street scene's analyser, reporting each frame to the port a lead ahead of the frame drawn, as
// a player's analyser runs ahead of the picture, and stamped with the video's clock.

#include "burn_options.h"
#include "kx_scene.h"
#include "pts_clock.h"
#include "sidecar_metadata.h"
#include "video_input.h"

#include <cstdint>
#include <memory>
#include <optional>

class StatsLine;

class BurnAnalysis {
public:
    // Reads the whole --metadata file first; throws std::runtime_error when it cannot be read or
    // gives no report at all.
    BurnAnalysis(const BurnOptions& options, const VideoInput& input, int port,
                 const char* program);

    // Reports the frames up to `frame` plus the lead, then draws the overlay of `frame`, shown at
    // `seconds`, into the framebuffer bound, and the --stats line over it.
    void draw(int64_t frame, double seconds, StatsLine* stats);
    // Once the whole video is burned: says on standard error when the file's frames do not fit
    // its exact length, unless that was said from the container's estimate before.
    void checkLength(int64_t frames);

private:
    void report(int64_t frame) const;
    void checkTiming(VideoLength video);

    const BurnOptions& o_;
    const int port_;
    const char* const program_;
    const double fps_;
    const int64_t lead_;
    const int width_, height_;
    const kxscene::Scene scene_;
    std::unique_ptr<const SidecarMetadata> sidecar_;
    std::optional<PtsClock> clock_;  // from the first frame's time
    int64_t reported_ = -1;
    bool warned_ = false;
};
