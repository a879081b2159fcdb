/*
 * Plays one video in an X window with the library's overlay drawn over each frame. runPlayer sets
 * up the video, window, player and port in turn, then hands a VideoFrames to the window's run.
 * That object steps mpv and draws through a FramePresenter, which reaches the screen by way of
 * WindowSurface. mpv and the library draw into the same window, so the GL state has to be handed
 * over between them.
 */
#include "play_run.h"

#include "frame_presenter.h"
#include "gl_handover.h"
#include "host_session.h"
#include "host_window.h"
#include "mpv_player.h"
#include "played_analysis.h"
#include "shape_file.h"
#include "test_clip.h"
#include "window_run.h"

#include <cstdio>
#include <string>

namespace {

void* glxProcAddress(void*, const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// The X window with its GLX context: mpv draws into its default framebuffer, the library is given
// the display and the window; the --stats line, when asked for, goes over the overlay.
class WindowSurface : public PlayerSurface {
public:
    explicit WindowSurface(WindowRun& run) : run_(run), window_(run.window()) {}
    int width() const override { return window_.width(); }
    int height() const override { return window_.height(); }
    void drawVideo(MpvPlayer& player) override {
        player.render(0, window_.width(), window_.height(), true);
    }
    // The port is the run's.
    void drawOverlay(int, uint32_t pts, uint32_t frameNo) override {
        // Comes after the video and before beginFrame(), so that neither the window's set-up nor
        // the library's drawing meets what mpv left bound.
        unbindVideoState();
        window_.beginFrame();
        run_.drawOverlay(pts, frameNo);
    }
    kxpng::Image readPixels() override { return window_.readPixels(); }
    void present() override { window_.present(); }

private:
    WindowRun& run_;
    HostWindow& window_;
};

// The file mpv plays, frame after frame, a held frame drawn again and again.
class VideoFrames : public WindowFrames {
public:
    VideoFrames(const PlayOptions& o, const std::string& video, MpvPlayer& player,
                WindowRun& run)
        : o_(o),
          video_(video),
          player_(player),
          analysis_(o, player, WindowRun::kPort, "kxplay"),
          surface_(run),
          presenter_(o.common, "kxplay", WindowRun::kPort, surface_, player, analysis_.feed,
                     analysis_.clock) {
        analysis_.feed.start();
    }

    // The held frame counts its first draw too: a pauseDraws of 3 makes four draws, 0 just one.
    int drawsOfFrame() override { return presenter_.reaches(o_.pauseAt) ? 1 + o_.pauseDraws : 1; }
    bool draw(bool last) override { return presenter_.present(last); }
    bool step() override { return player_.step(); }
    void ended() override { analysis_.checkSidecar(player_); }
    std::string summary() const override {
        return "last frame " + std::to_string(presenter_.shownFrame()) + ", " + video_;
    }

private:
    const PlayOptions& o_;
    const std::string& video_;
    MpvPlayer& player_;
    // Declared before presenter_, which is given its feed and clock: members are built in this
    // order and destroyed in reverse.
    PlayedAnalysis analysis_;
    WindowSurface surface_;
    FramePresenter presenter_;
};

}  // namespace

int runPlayer(const PlayOptions& o) {
    const ShapeFile shapes(o.shapes);
    std::string error;
    const std::string video = videoToPlay(o, error);
    if (video.empty()) {
        std::fprintf(stderr, "kxplay: %s\n", error.c_str());
        return 1;
    }
    WindowRun run(o.common, "kxplay");
    if (!run.openWindow()) return 1;
    MpvPlayer player;
    if (!player.open(video, glxProcAddress, o.keepAspect)) {
        std::fprintf(stderr, "kxplay: %s\n", player.error().c_str());
        return 1;
    }
    // The port must be open before the shapes are sent to it and before VideoFrames starts the
    // analyser, which reports to it from another thread.
    if (!run.openPort()) return 1;
    shapes.send(WindowRun::kPort, "kxplay");
    // Declared last, so it is destroyed first: the analyser's thread is joined while the player
    // and the run still exist.
    VideoFrames frames(o, video, player, run);
    return run.play(frames, player.fps());
}
