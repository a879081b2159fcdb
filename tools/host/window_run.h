#pragma once

// What kxdemo and kxplay do around their pictures: the folder of --png-every, a display and an X
// window with its GLX context, the library and the port set up from the command line with the
// --stats line over it; then the frames one after another at the frame rate, until --frames are
// shown, the frames end or the window is closed; then the closing line.

#include "host_options.h"
#include "host_session.h"
#include "host_window.h"
#include "stats_line.h"

#include <cstdint>
#include <memory>
#include <string>

// The frames a tool shows in its window.
class WindowFrames {
public:
    virtual ~WindowFrames() = default;
    // How many pictures the frame at hand is drawn for: more than one while it is held.
    virtual int drawsOfFrame() { return 1; }
    // Draws the frame at hand and puts it on screen; `last` saves it as the final picture.
    // False when a picture could not be saved.
    virtual bool draw(bool last) = 0;
    // On to the next frame; false when there is none.
    virtual bool step() = 0;
    // The frames ended before --frames did; the frame at hand is then drawn once more as the
    // final picture, when one is asked for.
    virtual void ended() {}
    // How the closing line ends, after "N frames of WxH in S s, ".
    virtual std::string summary() const = 0;
};

class WindowRun {
public:
    // The port the tool draws through; the --stats line has the next one.
    static constexpr int kPort = 1;

    // `program` names the tool in its messages and the window's title.
    WindowRun(const HostOptions& options, const char* program)
        : o_(options), program_(program) {}

    // The --png-every folder, the display and the window, its context current. False, said on
    // standard error, when one of them cannot be made.
    bool openWindow();
    // The library and the port, set up from the command line, and the --stats line. False, said
    // on standard error, when the port is refused.
    bool openPort();

    HostWindow& window() { return *window_; }
    // The port's overlay of this frame into the window, then the --stats line over it.
    void drawOverlay(uint32_t pts, uint32_t frame);

    // Shows the frames at `fps`, back to back with --fast; returns the exit status.
    int play(WindowFrames& frames, double fps);

private:
    const HostOptions& o_;
    const char* const program_;
    std::unique_ptr<HostWindow> window_;
    std::unique_ptr<PortSession> port_;
    std::unique_ptr<StatsLine> stats_;
};
