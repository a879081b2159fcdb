#pragma once

// What a host tool does around its render loop besides drawing: the library and a port set up as
// the command line's switches ask, the analyser's reports handed to the port, the picture's
// rectangle told to it, pictures of the window saved, and the closing words.

#include "host_options.h"
#include "kx_png.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HostWindow;

// The library and one port for the lifetime of the object: opened, then closed and cleaned up.
class PortSession {
public:
    explicit PortSession(int port);
    ~PortSession();
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;
    bool open() const { return open_; }

private:
    int port_;
    bool open_;
};

// KX_Startup, after the --log option given.
void startLibrary(const HostOptions& options);
// startLibrary, then the port opened and set up by configurePort; null, with why in `error`,
// when KX_Open refuses it.
std::unique_ptr<PortSession> openConfiguredPort(int port, const HostOptions& options,
                                                std::string& error);
// Enables objects (and motion unless switched off), hides the classes switched off, sets the
// line type and width given for both data types, the tracking flags and the label style asked
// for.
void configurePort(int port, const HostOptions& options);
// One frame's records, laid out as KX_InputCommonData takes them.
struct FrameRecords {
    const void* objects;
    int objectBytes;
    const void* motion;
    int motionBytes;
};
// Hands the frame's records to the port under this frame number, then says they are its whole
// report of faces, vehicles and bodies (KX_IOCTL_REPORT_COMPLETE), an empty one too: read by a
// port with complete reports.
void reportFrame(int port, uint32_t frameNo, uint32_t pts, const FrameRecords& records);
// KX_IOCTL_SET_LABEL_STYLE with these flags; the port's plate alpha unless one is given.
int setLabelStyle(int port, uint32_t flags, std::optional<uint8_t> plateAlpha = std::nullopt);

// Where the picture goes in a window of this size: the rectangle given, the 4:3 one of
// --letterbox, or none (the whole window, and no rectangle sent to the port).
std::optional<PixelRect> pictureRect(const HostOptions& options, int windowWidth,
                                     int windowHeight);
// The largest rectangle of this aspect ratio centred in the window.
PixelRect fittedRect(int windowWidth, int windowHeight, int aspectWidth, int aspectHeight);
// KX_IOCTL_SET_VIDEO_RECT with these flags (KX_VIDEO_*).
int setVideoRect(int port, const PixelRect& rect, uint32_t flags = 0);
// Tells the port where the picture is whenever that changes; nothing while there is no rectangle.
class VideoRectSender {
public:
    void follow(int port, const std::optional<PixelRect>& picture);

private:
    std::optional<PixelRect> sent_;
};

// How many frames ahead of the picture the analyser runs: 3, or the analysis interval when that
// is longer, so that the report after a frame is in before the frame is shown.
int analysisLead(const HostOptions& options);

// Both say on standard error what went wrong, after the program's name.
bool makeDirectory(const std::string& path, const char* program);
bool savePicture(const kxpng::Image& picture, const std::string& path, const char* program);
bool savePicture(HostWindow& window, const std::string& path, const char* program);
// DIR/frame-NNNNNN.png
std::string sequenceName(const std::string& dir, int64_t frame);

// The closing line on standard output: "<program>: N frames of WxH in S s, <tail>".
void sayRun(const char* program, int shown, int width, int height, double seconds,
            const std::string& tail);
// On standard error: the window went before the final picture was drawn.
void sayNotWritten(const char* program, const std::string& pngFile);
