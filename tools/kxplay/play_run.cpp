#include "play_run.h"

#include "frame_presenter.h"
#include "gl_handover.h"
#include "host_session.h"
#include "host_window.h"
#include "mpv_player.h"
#include "played_analysis.h"
#include "stats_line.h"
#include "test_clip.h"
#include "virtual_display.h"

#include "kestrix.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kPort = 1;
constexpr int kStatsPort = 2;

void* glxProcAddress(void*, const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// The X window with its GLX context: mpv draws into its default framebuffer, the library is given
// the display and the window; the --stats line, when asked for, goes over the overlay.
class WindowSurface : public PlayerSurface {
public:
    WindowSurface(HostWindow& window, StatsLine* stats) : window_(window), stats_(stats) {}
    int width() const override { return window_.width(); }
    int height() const override { return window_.height(); }
    void drawVideo(MpvPlayer& player) override {
        player.render(0, window_.width(), window_.height(), true);
    }
    void drawOverlay(int port, uint32_t pts, uint32_t frameNo) override {
        unbindVideoState();
        window_.beginFrame();
        KX_Draw_PTS(port, window_.display(), window_.window(), pts, frameNo);
        if (stats_ != nullptr)
            stats_->draw(window_.display(), window_.window(), window_.width(), window_.height(),
                         pts, frameNo);
    }
    kxpng::Image readPixels() override { return window_.readPixels(); }
    void present() override { window_.present(); }

private:
    HostWindow& window_;
    StatsLine* stats_;
};

}  // namespace

int runPlayer(const PlayOptions& o) {
    const DemoOptions& c = o.common;
    if (c.pngEvery > 0 && !makeDirectory(c.pngDir, "kxplay")) return 1;
    std::string error;
    const std::string video = videoToPlay(o, error);
    if (video.empty()) {
        std::fprintf(stderr, "kxplay: %s\n", error.c_str());
        return 1;
    }
    if (!ensureDisplay("kxplay", c.width, c.height, DisplayUser::X11, error)) {
        std::fprintf(stderr, "kxplay: %s\n", error.c_str());
        return 1;
    }
    HostWindow window(c.width, c.height, "kxplay");
    if (!window.ok()) {
        std::fprintf(stderr, "kxplay: %s\n", window.error().c_str());
        return 1;
    }
    MpvPlayer player;
    if (!player.open(video, glxProcAddress, o.keepAspect)) {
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

    PlayedAnalysis analysis(o, player, kPort);
    analysis.feed.start();
    std::unique_ptr<StatsLine> stats;
    if (c.stats) stats = std::make_unique<StatsLine>(kPort, kStatsPort);
    WindowSurface surface(window, stats.get());
    FramePresenter presenter(c, "kxplay", kPort, surface, player, analysis.feed, analysis.clock);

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
    if (!more) analysis.checkSidecar(player);
    // A file shorter than --frames: its last frame is the final picture.
    if (ok && !more && !c.pngFile.empty()) ok = presenter.present(true);
    analysis.feed.stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("kxplay: %d frames of %dx%d in %.1f s, last frame %lld, %s\n", shown,
                window.width(), window.height(), seconds,
                static_cast<long long>(presenter.shownFrame()), video.c_str());
    if (!open && !c.pngFile.empty())
        std::fprintf(stderr, "kxplay: window closed early, %s not written\n", c.pngFile.c_str());
    return ok ? 0 : 1;
}
