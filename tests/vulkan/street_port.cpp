/*
 * Feeds a seeded scene into a port and asks the port for recorded frames of it. open() sets
 * tracking and label style before it reports the first frame, then reports in ascending order from
 * 0. One scene supplies both the analysis and the timestamps, so reports and records of a frame
 * agree.
 */
#include "street_port.h"

#include "kx_scene.h"

namespace streetport {

namespace {

const kxscene::Scene& scene() {
    // Built on first use and then shared by the functions here.
    static const kxscene::Scene street(kSeed);
    return street;
}

}  // namespace

void report(int port, uint32_t frame) {
    const kxscene::FrameMetadata metadata = scene().analyse(frame);
    const int input = static_cast<int>(frame);
    KX_InputCommonData(port, KX_DATATYPE_INTL, metadata.objectBuffer(),
                       metadata.objectBufferLength(), input);
    KX_InputCommonData(port, KX_DATATYPE_MOTION, metadata.motionBuffer(),
                       metadata.motionBufferLength(), input);
    // Sent after both inputs and under the same frame number, since it declares that frame's
    // reports complete. Its timestamp keeps the low 16 bits: 65537 goes out as 1.
    KX_REPORT done = {sizeof done, KX_REPORT_ALL, frame, scene().analysisPts(frame) & 0xFFFF};
    KX_Ioctl(port, KX_IOCTL_REPORT_COMPLETE, &done, sizeof done);
}

void open(int port, uint32_t labelFlags, uint32_t lastFrame) {
    KX_Open(port);
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
    KX_TRACKING tracking = {sizeof tracking, KX_TRACK_COMPLETE_REPORTS, 0};
    KX_Ioctl(port, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking);
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    // The current style is read first, so fields not set below keep the port's values.
    KX_Ioctl(port, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style);
    style.flags = labelFlags;
    style.minTextPixels = 12;
    KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    for (uint32_t frame = 0; frame <= lastFrame; ++frame) report(port, frame);
}

uint32_t displayPts(uint32_t frame) { return scene().displayPts(frame); }

const KX_FRAME_VIEW* record(int port, uint32_t frame, const std::optional<VideoRect>& video) {
    KX_RECORD_FRAME r{};
    r.size = sizeof r;
    r.frameNo = frame;
    r.pts = displayPts(frame);
    r.areaWidth = kWidth;
    r.areaHeight = kHeight;
    if (video) {
        r.videoFlags = KX_VIDEO_CLIP;
        r.videoX = video->x, r.videoY = video->y;
        r.videoWidth = video->width, r.videoHeight = video->height;
    }
    return KX_Ioctl(port, KX_IOCTL_RECORD_FRAME, &r, sizeof r) == 0 ? r.view : nullptr;
}

void setVideoRect(int port, const std::optional<VideoRect>& video) {
    // Without a rectangle the zero flags and sizes are still sent, replacing a clip set earlier.
    KX_VIDEO_RECT rect = {sizeof rect, 0, 0, 0, 0, 0};
    if (video) rect = {sizeof rect, KX_VIDEO_CLIP, video->x, video->y, video->width, video->height};
    KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
}

}  // namespace streetport
