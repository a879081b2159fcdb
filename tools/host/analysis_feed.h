#pragma once

// The analyser of the stream on its own thread: it reports each frame's objects and motion grid to
// the port, keyed by the frame number and the PTS the player will show that frame with, at a fixed
// distance from the frame on screen: ahead of it, or behind it when the analyser is late.

#include "kx_scene.h"
#include "mpv_player.h"
#include "play_options.h"
#include "pts_clock.h"
#include "sidecar_metadata.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class AnalysisFeed {
public:
    // Hands one frame's records to the port.
    using Report = std::function<void(int64_t frame)>;

    // Goes through frames 0 .. lastFrame, each once the frame on screen is at least its number
    // minus `ahead` (negative: the analyser is that many frames late), and reports every
    // `every`th of them.
    AnalysisFeed(Report report, int64_t lastFrame, int64_t ahead, int64_t every = 1);
    ~AnalysisFeed();
    AnalysisFeed(const AnalysisFeed&) = delete;
    AnalysisFeed& operator=(const AnalysisFeed&) = delete;

    void start();
    // The player shows this frame now.
    void show(int64_t frame);
    // Blocks until everything the analyser may have reported while `frame` is shown is in.
    void waitSettled(int64_t frame);
    void stop();

private:
    void run();

    const Report report_;
    const int64_t lastFrame_;
    const int64_t ahead_;
    const int64_t every_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t shown_ = -1;
    int64_t reported_ = -1;
    bool stopping_ = false;
};

// The street scene as the analyser of the file mpv plays, or the --metadata file beside it: its
// clock from the file's start and frame rate, reporting to the port ahead of the picture or as far
// behind it as --metadata-lag says. Each reported frame is said to be its whole report.
struct PlayedAnalysis {
    PlayedAnalysis(const PlayOptions& options, const MpvPlayer& player, int port,
                   const char* program = "kxplay");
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
