#pragma once

// A player's render step for one picture, whatever it draws into: the frame mpv holds now, the
// overlay of that frame over it, the pictures the command line asks to save, then the picture on
// screen.

#include "analysis_feed.h"
#include "host_options.h"
#include "host_session.h"
#include "kx_png.h"
#include "mpv_player.h"
#include "pts_clock.h"

#include <cstdint>

// Where the pictures go: a window of the player's own, a toolkit's GL widget.
class PlayerSurface {
public:
    virtual ~PlayerSurface() = default;
    // In framebuffer pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // mpv's frame over the whole of the surface's framebuffer.
    virtual void drawVideo(MpvPlayer& player) = 0;
    // The state the overlay needs after mpv's, then KX_Draw_PTS.
    virtual void drawOverlay(int port, uint32_t pts, uint32_t frameNo) = 0;
    virtual kxpng::Image readPixels() = 0;
    // Puts the finished picture on screen, where the host does that itself (a buffer swap).
    virtual void present() = 0;
};

class FramePresenter {
public:
    // `program` names the player in its messages.
    FramePresenter(const HostOptions& options, const char* program, int port,
                   PlayerSurface& surface, MpvPlayer& player, AnalysisFeed& feed,
                   const PtsClock& clock)
        : o_(options), program_(program), port_(port), surface_(surface), player_(player),
          feed_(feed), clock_(clock) {}

    // Draws the frame mpv holds now, with its overlay; `last` saves it as the final picture.
    // False when a picture could not be saved.
    bool present(bool last);
    // The frame drawn last; -1 before the first.
    int64_t shownFrame() const { return shownFrame_; }
    // Whether mpv holds this frame and it has not been drawn yet: a held frame's first picture.
    bool reaches(int64_t frame) const {
        return shownFrame_ != frame && player_.frameNumber() == frame;
    }

private:
    const HostOptions& o_;
    const char* program_;
    const int port_;
    PlayerSurface& surface_;
    MpvPlayer& player_;
    AnalysisFeed& feed_;
    const PtsClock& clock_;
    int64_t lastSaved_ = -1;
    int64_t shownFrame_ = -1;
    VideoRectSender videoRect_;
};
