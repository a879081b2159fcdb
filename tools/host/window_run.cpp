/*
 * Opens a window and a port, then drives a WindowFrames through its draw and step calls at a
 * steady pace. openWindow has to succeed before drawOverlay or play, which use the window
 * unchecked, and drawOverlay draws through the port that openPort sets up.
 */
#include "window_run.h"

#include "virtual_display.h"

#include "kestrix.h"

#include <chrono>
#include <cstdio>
#include <thread>

bool WindowRun::openWindow() {
    if (o_.pngEvery > 0 && !makeDirectory(o_.pngDir, program_)) return false;
    std::string error;
    // Comes before the window is made, since it may start a server and point DISPLAY at it.
    if (!ensureDisplay(program_, o_.width, o_.height, DisplayUser::X11, error)) {
        std::fprintf(stderr, "%s: %s\n", program_, error.c_str());
        return false;
    }
    window_ = std::make_unique<HostWindow>(o_.width, o_.height, program_);
    if (window_->ok()) return true;
    std::fprintf(stderr, "%s: %s\n", program_, window_->error().c_str());
    return false;
}

bool WindowRun::openPort() {
    std::string error;
    port_ = openConfiguredPort(kPort, o_, error);
    if (port_ == nullptr) {
        std::fprintf(stderr, "%s: %s\n", program_, error.c_str());
        return false;
    }
    if (o_.stats) stats_ = std::make_unique<StatsLine>(kPort, kPort + 1);
    return true;
}

void WindowRun::drawOverlay(uint32_t pts, uint32_t frame) {
    HostWindow& w = *window_;
    KX_Draw_PTS(kPort, w.display(), w.window(), pts, frame);
    if (stats_) stats_->draw(w.display(), w.window(), w.width(), w.height(), pts, frame);
}

int WindowRun::play(WindowFrames& frames, double fps) {
    using Clock = std::chrono::steady_clock;
    const auto frameTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto begin = Clock::now();
    auto due = begin;
    bool ok = true;
    int shown = 0;
    bool more = true;
    bool open = true;
    // The window is polled last, so open turns false only when the window ends the run, not when
    // the count or the frames run out.
    while (ok && more && shown < o_.frames && (open = window_->pumpEvents())) {
        const bool last = shown + 1 == o_.frames;
        const int draws = frames.drawsOfFrame();
        for (int d = 0; d < draws && ok; ++d) {
            ok = frames.draw(last && d + 1 == draws);
            // Each deadline is counted from the previous deadline, not from now, so one slow draw
            // does not delay all later ones: at 25 fps they fall 40, 80 and 120 ms after begin.
            if (!o_.fast) std::this_thread::sleep_until(due += frameTime);
        }
        ++shown;
        // Not called after the last frame, so more stays true and ended() is not reported for a
        // full run.
        if (!last) more = frames.step();
    }
    if (!more) {
        frames.ended();
        if (ok && !o_.pngFile.empty()) ok = frames.draw(true);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    sayRun(program_, shown, window_->width(), window_->height(), seconds, frames.summary());
    if (!open && !o_.pngFile.empty()) sayNotWritten(program_, o_.pngFile);
    return ok ? 0 : 1;
}
