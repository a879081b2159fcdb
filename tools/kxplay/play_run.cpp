#include "play_run.h"

#include "analysis_feed.h"
#include "gl_handover.h"
#include "host_session.h"
#include "host_window.h"
#include "mpv_player.h"
#include "pts_clock.h"
#include "stats_line.h"
#include "test_clip.h"

#include "kestrix.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kPort = 1;
constexpr int kStatsPort = 2;
// How far the analyser of the stream runs ahead of the picture, in frames.
constexpr int64_t kAnalysisLead = 3;

std::string videoPath(const PlayOptions& o, std::string& error) {
    if (!o.video.empty()) return o.video;
    const DemoOptions& c = o.common;
    return ensureTestClip(KXPLAY_CLIP_DIR, {c.width, c.height, c.fps, c.frames}, error);
}

// The render loop of the player: one call per picture put on screen.
class Presenter {
public:
    Presenter(const PlayOptions& o, HostWindow& window, MpvPlayer& player, AnalysisFeed& feed,
              const PtsClock& clock, StatsLine* stats)
        : o_(o), window_(window), player_(player), feed_(feed), clock_(clock), stats_(stats) {}

    // Draws the frame mpv holds now, with its overlay; `last` saves it as the final picture.
    bool present(bool last) {
        const int64_t frame = player_.frameNumber();
        const uint32_t pts = clock_.stamp(player_.presentationTime());
        feed_.show(frame);
        const bool inSequence = o_.common.pngEvery > 0 && frame % o_.common.pngEvery == 0 &&
                                frame != lastSaved_;
        const bool final = last && !o_.common.pngFile.empty();
        // A player never waits for analytics; a saved picture does, so that it can be compared.
        if (inSequence || final) feed_.waitSettled(frame);

        player_.render(window_.width(), window_.height());
        returnToFixedFunction();
        window_.beginFrame();
        KX_Draw_PTS(kPort, window_.display(), window_.window(), pts,
                    static_cast<uint32_t>(frame));
        if (stats_ != nullptr)
            stats_->draw(window_.display(), window_.window(), window_.width(), window_.height(),
                         pts, static_cast<uint32_t>(frame));
        bool ok = true;
        if (inSequence) ok = savePicture(window_, sequenceName(o_.common.pngDir, frame), "kxplay");
        if (inSequence) lastSaved_ = frame;
        if (final && ok) ok = savePicture(window_, o_.common.pngFile, "kxplay");
        window_.present();
        player_.reportSwap();
        shownFrame_ = frame;
        return ok;
    }

    int64_t shownFrame() const { return shownFrame_; }

private:
    const PlayOptions& o_;
    HostWindow& window_;
    MpvPlayer& player_;
    AnalysisFeed& feed_;
    const PtsClock& clock_;
    StatsLine* stats_;
    int64_t lastSaved_ = -1;
    int64_t shownFrame_ = -1;
};

}  // namespace

int runPlayer(const PlayOptions& o) {
    const DemoOptions& c = o.common;
    if (c.pngEvery > 0 && !makeDirectory(c.pngDir, "kxplay")) return 1;
    std::string error;
    const std::string video = videoPath(o, error);
    if (video.empty()) {
        std::fprintf(stderr, "kxplay: %s\n", error.c_str());
        return 1;
    }
    HostWindow window(c.width, c.height, "kxplay");
    if (!window.ok()) {
        std::fprintf(stderr, "kxplay: %s\n", window.error().c_str());
        return 1;
    }
    MpvPlayer player;
    if (!player.open(video)) {
        std::fprintf(stderr, "kxplay: %s\n", player.error().c_str());
        return 1;
    }
    if (c.logOption) KX_SetLogOption(*c.logOption);
    KX_Startup();
    PortSession port(kPort);
    if (!port.open()) {
        std::fprintf(stderr, "kxplay: KX_Open(%d) refused\n", kPort);
        return 1;
    }
    configurePort(kPort, c);

    const kxscene::Scene scene(c.seed, static_cast<int>(player.fps() + 0.5), c.ptsRate);
    const PtsClock clock(c.ptsRate, player.startTime(), player.fps());
    const int64_t ahead = o.metadataLag > 0 ? -o.metadataLag : kAnalysisLead;
    AnalysisFeed feed(scene, clock, kPort, c.frames - 1 + kAnalysisLead, ahead);
    feed.start();
    std::unique_ptr<StatsLine> stats;
    if (c.stats) stats = std::make_unique<StatsLine>(kPort, kStatsPort);
    Presenter presenter(o, window, player, feed, clock, stats.get());

    using Clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / player.fps()));
    const auto begin = Clock::now();
    auto due = begin;
    bool ok = true;
    int shown = 0;
    bool more = true;
    bool open = true;
    while (ok && more && shown < c.frames && (open = window.pumpEvents())) {
        const bool last = shown + 1 == c.frames;
        const bool pausing = presenter.shownFrame() != o.pauseAt && player.frameNumber() == o.pauseAt;
        const int draws = pausing ? 1 + o.pauseDraws : 1;
        for (int d = 0; d < draws && ok; ++d) {
            ok = presenter.present(last && d + 1 == draws);
            if (!c.fast) std::this_thread::sleep_until(due += frameTime);
        }
        ++shown;
        if (!last) more = player.step();
    }
    // A file shorter than --frames: its last frame is the final picture.
    if (ok && !more && !c.pngFile.empty()) ok = presenter.present(true);
    feed.stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("kxplay: %d frames of %dx%d in %.1f s, last frame %lld, %s\n", shown,
                window.width(), window.height(), seconds,
                static_cast<long long>(presenter.shownFrame()), video.c_str());
    if (!open && !c.pngFile.empty())
        std::fprintf(stderr, "kxplay: window closed early, %s not written\n", c.pngFile.c_str());
    return ok ? 0 : 1;
}
