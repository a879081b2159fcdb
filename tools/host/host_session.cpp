/*
 * Turns the parsed options into calls on the library and holds the small helpers that the host
 * tools share around their render loops. openConfiguredPort sets the log option, starts the
 * library, opens the port and configures it, in that order; the PortSession it returns closes and
 * cleans up when destroyed. Label style changes read the port's record, alter some fields and
 * write it back, so the other fields keep their values. The rectangle helpers work out where the
 * picture goes, and VideoRectSender passes it on only when it changes.
 */
#include "host_session.h"

#include "host_window.h"

#include "kestrix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

PortSession::PortSession(int port) : port_(port), open_(KX_Open(port) == 1) {}

// KX_Cleanup runs even when the port was refused, since openConfiguredPort has called KX_Startup
// before making the session. Destroying a session therefore ends the library's use as a whole, not
// just this port's.
PortSession::~PortSession() {
    if (open_) KX_Close(port_);
    KX_Cleanup();
}

namespace {

// Every label aid the library has, and text no smaller than a glance reads on a video.
constexpr uint32_t kReadableLabels = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE |
                                     KX_LABEL_APART | KX_LABEL_ROWS_FOLLOW_TEXT |
                                     KX_LABEL_NAME_BANDS | KX_LABEL_CONTRAST;
constexpr uint16_t kReadableMinText = 12;

// The label flags and text size given on the command line, over the readable ones when asked
// for; the port's own for the rest.
int setTextStyle(int port, const HostOptions& o) {
    KX_LABEL_STYLE style = {};
    style.size = sizeof style;
    // Fills the record with the port's current style, so that fields not set below go back
    // unchanged. If the read fails, nothing is written.
    const int read = KX_Ioctl(port, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style);
    if (read != 0) return read;
    if (o.readableLabels) {
        style.flags = kReadableLabels;
        style.minTextPixels = kReadableMinText;
    }
    // Applied after the readable defaults so that a given value wins: a player run with
    // --label-style 1 gets flags 1 and still the minimum text of 12.
    if (o.labelStyle) style.flags = *o.labelStyle;
    if (o.textScale) style.textScale = static_cast<uint16_t>(*o.textScale);
    if (o.minText) style.minTextPixels = static_cast<uint16_t>(*o.minText);
    return KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
}

}  // namespace

void startLibrary(const HostOptions& o) {
    // Set before KX_Startup, so the option already holds while the library starts.
    if (o.logOption) KX_SetLogOption(*o.logOption);
    KX_Startup();
}

std::unique_ptr<PortSession> openConfiguredPort(int port, const HostOptions& o,
                                                std::string& error) {
    startLibrary(o);
    auto session = std::make_unique<PortSession>(port);
    if (!session->open()) {
        error = "KX_Open(" + std::to_string(port) + ") refused";
        // Destroys the session on the way out: KX_Close is skipped, as the port never opened, but
        // KX_Cleanup still runs.
        return nullptr;
    }
    configurePort(port, o);
    return session;
}

void configurePort(int port, const HostOptions& o) {
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, o.motion ? 1 : 0);
    const struct {
        bool shown;
        int classId;
    } classes[] = {{o.faces, INTL_CLASS_FACE},
                   {o.vehicles, INTL_CLASS_TRAFFIC},
                   {o.bodies, INTL_CLASS_BODY},
                   {o.goods, INTL_CLASS_GOODS}};
    // Only switched-off classes are touched. Calling this again with a class switched back on does
    // not enable it again.
    for (const auto& c : classes)
        if (!c.shown) KX_SetEnableEx(port, KX_DATATYPE_INTL, c.classId, 0);
    for (int type : {KX_DATATYPE_INTL, KX_DATATYPE_MOTION}) {
        if (o.lineType) KX_SetShapeLineType(port, type, *o.lineType);
        if (o.lineWidth) KX_SetShapeLineWidth(port, type, *o.lineWidth);
    }
    const uint32_t tracking = (o.interpolate ? KX_TRACK_INTERPOLATE : 0u) |
                              (o.completeReports ? KX_TRACK_COMPLETE_REPORTS : 0u);
    // With neither flag asked for, the port's tracking is left alone rather than set to 0.
    if (tracking != 0) {
        KX_TRACKING record = {sizeof record, tracking, 0};
        KX_Ioctl(port, KX_IOCTL_SET_TRACKING, &record, sizeof record);
    }
    if (o.readableLabels || o.labelStyle || o.textScale || o.minText) setTextStyle(port, o);
}

void reportFrame(int port, uint32_t frameNo, uint32_t pts, const FrameRecords& records) {
    const int input = static_cast<int>(frameNo);
    KX_InputCommonData(port, KX_DATATYPE_INTL, records.objects, records.objectBytes, input);
    KX_InputCommonData(port, KX_DATATYPE_MOTION, records.motion, records.motionBytes, input);
    // Goes after both record calls, under the same frame number, because it declares them the
    // whole report. The PTS is cut to 16 bits: 70000 becomes 4464.
    KX_REPORT report = {sizeof report, KX_REPORT_ALL, frameNo, pts & 0xFFFF};
    KX_Ioctl(port, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report);
}

int setLabelStyle(int port, uint32_t flags, std::optional<uint8_t> plateAlpha) {
    KX_LABEL_STYLE style = {};
    style.size = sizeof style;
    // Read first, so that the library's own plate alpha stays unless one is given.
    const int read = KX_Ioctl(port, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style);
    if (read != 0) return read;
    style.flags = flags;
    if (plateAlpha) style.plateAlpha = *plateAlpha;
    return KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
}

std::optional<PixelRect> pictureRect(const HostOptions& o, int windowWidth, int windowHeight) {
    if (o.videoRect) return o.videoRect;
    if (o.letterbox) return fittedRect(windowWidth, windowHeight, 4, 3);
    return std::nullopt;
}

// Compares the two aspect ratios by cross-multiplying, keeps the side that limits the fit and
// shrinks the other, rounding to the nearest pixel. For 4:3 in 1280 x 720, wide is 3840 and tall
// 2880, so the width becomes 960 and x 160. For 600 x 800, wide is 1800 and tall 3200, so the
// height becomes 450 and y 175.
PixelRect fittedRect(int windowWidth, int windowHeight, int aspectWidth, int aspectHeight) {
    PixelRect r{0, 0, windowWidth, windowHeight};
    // 64-bit products: 8192 x 8192 windows times the aspect fit in 32 bits, larger rects do not.
    const long long wide = static_cast<long long>(windowWidth) * aspectHeight;
    const long long tall = static_cast<long long>(windowHeight) * aspectWidth;
    if (wide > tall)
        r.width = static_cast<int>((tall + aspectHeight / 2) / aspectHeight);
    else
        r.height = static_cast<int>((wide + aspectWidth / 2) / aspectWidth);
    r.x = (windowWidth - r.width) / 2;
    r.y = (windowHeight - r.height) / 2;
    return r;
}

int setVideoRect(int port, const PixelRect& rect, uint32_t flags) {
    KX_VIDEO_RECT record = {sizeof record, flags, rect.x, rect.y, rect.width, rect.height};
    return KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &record, sizeof record);
}

void VideoRectSender::follow(int port, const std::optional<PixelRect>& picture) {
    if (picture && picture != sent_) setVideoRect(port, *picture);
    // Also stored when there is no picture, so the same rectangle is sent again if it comes back
    // later.
    sent_ = picture;
}

// With an interval of 10 the lead is 10: while frame 10 is shown the analyser may go on to frame
// 20, the next one reported.
int analysisLead(const HostOptions& o) { return std::max(3, o.analysisEvery); }

bool makeDirectory(const std::string& path, const char* program) {
    // A directory left from an earlier run is accepted. mkdir makes one level only, so a missing
    // parent is an error.
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "%s: cannot create %s: %s\n", program, path.c_str(), std::strerror(errno));
    return false;
}

bool savePicture(const kxpng::Image& picture, const std::string& path, const char* program) {
    std::string error;
    if (kxpng::writePng(path, picture, &error)) return true;
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return false;
}

bool savePicture(HostWindow& window, const std::string& path, const char* program) {
    return savePicture(window.readPixels(), path, program);
}

std::string sequenceName(const std::string& dir, int64_t frame) {
    // The longest 64-bit number takes 20 characters with its sign, so the name needs at most 32
    // bytes with its end. Frame 25 gives /frame-000025.png; numbers above 999999 simply grow
    // wider.
    char name[40];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
    return dir + name;
}

void sayRun(const char* program, int shown, int width, int height, double seconds,
            const std::string& tail) {
    std::printf("%s: %d frames of %dx%d in %.1f s, %s\n", program, shown, width, height, seconds,
                tail.c_str());
}

void sayNotWritten(const char* program, const std::string& pngFile) {
    std::fprintf(stderr, "%s: window closed early, %s not written\n", program, pngFile.c_str());
}
