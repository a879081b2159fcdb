#pragma once

#include "kestrix.h"

#include "drawer/draw_settings.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The label style a draw reads, taken once per frame.
struct LabelStyle {
    static constexpr uint32_t kKnownFlags =
        KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART |
        KX_LABEL_ROWS_FOLLOW_TEXT | KX_LABEL_NAME_BANDS | KX_LABEL_CONTRAST;
    static constexpr uint8_t kDefaultPlateAlpha = 160;
    static constexpr uint16_t kDefaultTextScale = 100;
    static constexpr uint16_t kMinTextScale = 25;
    static constexpr uint16_t kMaxTextScale = 400;

    uint32_t flags = 0;
    uint8_t plateAlpha = kDefaultPlateAlpha;
    uint16_t textScale = kDefaultTextScale;  // percent, within 25 .. 400
    uint16_t minTextPixels = 0;

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
};

// A port's options set through KX_Ioctl, and what its last draw did. Hosts set the style from any
// thread while the draw thread reads it, and read the stats while the draw thread writes them:
// neither takes a lock, so the draw path waits for no one.
class CKXPortOptions {
public:
    LabelStyle labelStyle() const;
    // Unknown flag bits are dropped; the text size stays as it is.
    void setLabelStyle(uint32_t flags, uint8_t plateAlpha);
    // The same with the text size: a scale of 0 means 100, others are clamped to 25 .. 400.
    void setLabelStyle(uint32_t flags, uint8_t plateAlpha, uint16_t textScale,
                       uint16_t minTextPixels);

    // Where the video is in the drawing area. False, with nothing stored, for a negative size.
    bool setVideoRect(const VideoRect& rect);
    VideoRect videoRect() const;

    // Called by the draw thread only, once per draw. `stats.size` is ignored.
    void publishStats(const KX_FRAME_STATS& stats);
    // The last published stats, never a mix of two draws; size set to the whole record.
    KX_FRAME_STATS stats() const;

private:
    static constexpr int kCounters = 9;  // objectsHeld .. glyphsRasterised

    // Flags in the low 8 bits, the plate's alpha in the next 8, the text scale in the 16 above
    // and the floor in the top 16: one store sets them all.
    std::atomic<uint64_t> style_{packStyle(LabelStyle{})};
    static uint64_t packStyle(const LabelStyle& style);
    // A sequence lock: odd while the draw thread writes, readers retry until they read one even
    // value on both sides of their copy.
    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint32_t> counters_[kCounters] = {};
    std::atomic<uint64_t> drawNanoseconds_{0};
    // Guards videoRect_ only, held for a copy of it: five values read together.
    mutable std::mutex videoRectLock_;
    VideoRect videoRect_;
};

class TrackingOption;
class TracksOption;
class HitBoxes;
class CKXObjectStore;
class PortShapes;

// The port's recorded frame (KX_IOCTL_RECORD_FRAME, KX_IOCTL_RELEASE_FRAME): record() draws the
// frame into the view and sets `request.view`, null when it fails.
class PortFrameRecording {
public:
    virtual int recordFrame(KX_RECORD_FRAME& request) = 0;
    virtual void releaseFrame() = 0;

protected:
    ~PortFrameRecording() = default;
};

// What of a port its options set or read.
struct PortIoctlTargets {
    CKXPortOptions& options;
    TrackingOption& tracking;
    const HitBoxes& hits;
    CKXObjectStore& objects;
    PortFrameRecording* recording = nullptr;  // null: the commands are not known
    PortShapes* shapes = nullptr;             // null: the shape commands are not known
    TracksOption* tracks = nullptr;           // null: the track commands are not known
};

// KX_Ioctl of an open port. The one place where commands are told apart: a new command is a case
// here and a record in kestrix.h.
int runPortIoctl(const PortIoctlTargets& port, int command, void* data, int length);
