#pragma once

#include "analysis_feed.h"
#include "kx_scene.h"
#include "mpv_player.h"
#include "play_options.h"
#include "pts_clock.h"
#include "sidecar_metadata.h"

#include <cstdint>
#include <memory>
#include <string>

// The street scene as the analyser of the file mpv plays, or the --metadata file beside it: its
// clock from the file's start and frame rate, reporting to the port ahead of the picture or as far
// behind it as --metadata-lag says. Each reported frame is said to be its whole report. The
// file's shape set goes to the port at once unless --shapes gave one.
struct PlayedAnalysis {
    // `program` names the player in its messages.
    PlayedAnalysis(const PlayOptions& options, const MpvPlayer& player, int port,
                   const char* program);
    // Says once on standard error when the --metadata file's frames do not fit the video: on
    // construction from mpv's estimate of its length, and again once the file has ended.
    void checkSidecar(const MpvPlayer& player);

    const kxscene::Scene scene;
    const PtsClock clock;
    const std::unique_ptr<const SidecarMetadata> sidecar;  // null: the scene analyses
    AnalysisFeed feed;

private:
    const char* const program_;
    const std::string sidecarPath_;
    const int64_t lead_;
    bool warned_ = false;
};
