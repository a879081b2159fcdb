/*
 * Supplies the picture under a tile's overlay and drives the analyser feed that goes with it, from
 * the painted street or from a clip. Both sources set their feed to frame 0 before starting it,
 * and move it on with each show(). The street takes the frame number it is given, while the clip
 * goes by its player's own count. show() needs a start() that returned true.
 */
#include "tile_source.h"

#include "gl_handover.h"
#include "host_session.h"
#include "mpv_player.h"
#include "painted_street.h"
#include "play_options.h"
#include "played_analysis.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

namespace {

class StreetSource : public TileSource {
public:
    StreetSource(const HostOptions& o, int port) : street_(o, port) {}
    bool start(std::string&) override {
        street_.feed().show(0);
        street_.feed().start();
        return true;
    }
    void show(uint32_t frame, bool complete) override {
        frame_ = frame;
        street_.feed().show(frame);
        if (complete) street_.feed().waitSettled(frame);
    }
    // `fbo` goes unused: the street is drawn into the framebuffer that is already bound.
    void paint(int, int width, int height) override { street_.paint(frame_, width, height); }
    uint32_t pts() const override { return street_.pts(frame_); }
    uint32_t frameNo() const override { return frame_; }
    void stop() override { street_.feed().stop(); }

private:
    PaintedStreet street_;
    uint32_t frame_ = 0;
};

// Looks names up in the current context, so one must be current whenever this is called.
void* qtProcAddress(void*, const char* name) {
    return reinterpret_cast<void*>(QOpenGLContext::currentContext()->getProcAddress(name));
}

// mpv steps through the file one frame a show(); a file shorter than the run keeps its last frame.
class VideoSource : public TileSource {
public:
    VideoSource(const HostOptions& o, const std::string& video, int port)
        : port_(port), options_{o, video} {}
    bool start(std::string& error) override {
        if (!player_.open(options_.video, qtProcAddress)) {
            error = player_.error();
            return false;
        }
        analysis_ = std::make_unique<PlayedAnalysis>(options_, player_, port_, "kxwall");
        analysis_->feed.show(0);
        analysis_->feed.start();
        return true;
    }
    void show(uint32_t frame, bool complete) override {
        // `frame` only tells the first frame from later ones: each call above 0 steps once, so
        // asking for frame 5 twice moves the clip two frames. After a failed step no more are
        // tried.
        if (frame > 0 && !ended_) ended_ = !player_.step();
        analysis_->feed.show(player_.frameNumber());
        if (complete) analysis_->feed.waitSettled(player_.frameNumber());
    }
    void paint(int fbo, int width, int height) override {
        // The tile's framebuffer is composed bottom row first, as a window's.
        player_.render(fbo, width, height, true);
        // Back to the tile's framebuffer and the state the overlay draws in, whatever mpv left.
        QOpenGLContext::currentContext()->functions()->glBindFramebuffer(
            GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
        unbindVideoState();
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
    }
    void swapped() override { player_.reportSwap(); }
    // Gives 0 before a successful start() and again after stop(), when there is no clock to stamp
    // with.
    uint32_t pts() const override {
        return analysis_ ? analysis_->clock.stamp(player_.presentationTime()) : 0;
    }
    uint32_t frameNo() const override { return static_cast<uint32_t>(player_.frameNumber()); }
    // Also runs for a tile whose start() failed or was never reached, hence the null check.
    void stop() override {
        if (analysis_) analysis_->feed.stop();
        analysis_.reset();
    }

private:
    const int port_;
    const PlayOptions options_;
    MpvPlayer player_;
    std::unique_ptr<PlayedAnalysis> analysis_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<TileSource> streetSource(const HostOptions& options, int port) {
    return std::make_unique<StreetSource>(options, port);
}

std::unique_ptr<TileSource> videoSource(const HostOptions& options, const std::string& video,
                                        int port) {
    return std::make_unique<VideoSource>(options, video, port);
}
