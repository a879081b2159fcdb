/*
 * Carries out the control commands a host sends to one port and holds the settings and statistics
 * behind them. runPortIoctl picks a small handler by command code; the handler usually copies the
 * host's bytes into a typed record, stops if that fails, and then passes the fields to the option,
 * store or shape object concerned. Getters go the other way through writeRecord. Label style,
 * video rectangle and frame statistics live in CKXPortOptions, which other threads may read during
 * a change: the style is packed into one atomic word, the rectangle sits under a mutex, and the
 * statistics use a sequence counter that makes readers retry.
 */
#include "unit/port_options.h"

#include "text/text_font_factory.h"
#include "log/os_log.h"
#include "shapes/port_shapes.h"
#include "store/object_store.h"
#include "unit/hit_boxes.h"
#include "unit/tracking_option.h"
#include "unit/tracks_option.h"
#include "unit/versioned_record.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The library's range of commands; anything outside it is not ours and does nothing.
constexpr uint32_t kRangeMask = 0xFFFF0000u;
constexpr uint32_t kRangeBase = 0x4B580000u;  // "KX"

// Compares the upper 16 bits, as unsigned so that the sign of the int plays no part: 0x4B580007 is
// in the range, 0x4B590000 is not.
bool inLibraryRange(int command) {
    return (static_cast<uint32_t>(command) & kRangeMask) == kRangeBase;
}

// Serves two record versions. A host that sends the shorter one has no text fields to give, so the
// text size already set must survive the call.
int setLabelStyle(CKXPortOptions& options, const void* data, int length) {
    KX_LABEL_STYLE style;
    const int status = readRecord(data, length, KX_LABEL_STYLE_SIZE_V1, &style);
    if (status != kIoctlDone) return status;
    uint32_t size = 0;
    // The size is the record's first four bytes. It is copied out with memcpy because the host's
    // pointer carries no promise of alignment.
    std::memcpy(&size, data, sizeof size);
    if (size < KX_LABEL_STYLE_SIZE_V2)
        options.setLabelStyle(style.flags, style.plateAlpha);
    else
        options.setLabelStyle(style.flags, style.plateAlpha, style.textScale, style.minTextPixels);
    return status;
}

// Works from one snapshot, so the four fields written belong to the same SET even if another
// thread changes the style meanwhile.
int getLabelStyle(const CKXPortOptions& options, void* data, int length) {
    const LabelStyle current = options.labelStyle();
    KX_LABEL_STYLE style{};
    style.flags = current.flags;
    style.plateAlpha = current.plateAlpha;
    style.textScale = current.textScale;
    style.minTextPixels = current.minTextPixels;
    return writeRecord(data, length, KX_LABEL_STYLE_SIZE_V1, style);
}

// A rectangle that the options refuse is answered with kIoctlBadRecord, and the previous one stays
// in force.
int setVideoRect(CKXPortOptions& options, const void* data, int length) {
    KX_VIDEO_RECT record;
    const int status = readRecord(data, length, KX_VIDEO_RECT_SIZE_V1, &record);
    if (status != kIoctlDone) return status;
    VideoRect rect;
    rect.x = record.x;
    rect.y = record.y;
    rect.width = record.width;
    rect.height = record.height;
    rect.flags = record.flags;
    return options.setVideoRect(rect) ? kIoctlDone : kIoctlBadRecord;
}

int getVideoRect(const CKXPortOptions& options, void* data, int length) {
    const VideoRect rect = options.videoRect();
    return writeRecord(data, length, KX_VIDEO_RECT_SIZE_V1,
                       KX_VIDEO_RECT{0, rect.flags, rect.x, rect.y, rect.width, rect.height});
}

// Takes no port: the font choice goes straight to the text font factory and is not stored among
// the port's options.
int setFont(const void* data, int length) {
    KX_FONT record;
    const int status = readRecord(data, length, KX_FONT_SIZE_V1, &record);
    if (status != kIoctlDone) return status;
    return chooseTextFontFile(record.path) ? kIoctlDone : kIoctlBadRecord;
}

int getFrameStats(const CKXPortOptions& options, void* data, int length) {
    return writeRecord(data, length, KX_FRAME_STATS_SIZE_V1, options.stats());
}

// The size passed is that of the whole struct, not a V1 constant as in the other handlers, so a
// field added to KX_TRACKING would change it here and in getTracking.
int setTracking(TrackingOption& tracking, const void* data, int length) {
    KX_TRACKING record;
    const int status = readRecord(data, length, sizeof(KX_TRACKING), &record);
    if (status == kIoctlDone) tracking.set(record.flags, record.maxGapPts);
    return status;
}

int getTracking(const TrackingOption& tracking, void* data, int length) {
    const TrackingOption::Values values = tracking.get();
    return writeRecord(data, length, sizeof(KX_TRACKING),
                       KX_TRACKING{0, values.flags, values.maxGapPts});
}

int noteCompleteReport(CKXObjectStore& objects, const void* data, int length) {
    KX_REPORT record;
    const int status = readRecord(data, length, KX_REPORT_SIZE_V1, &record);
    if (status == kIoctlDone) objects.noteCompleteReport(record.classes, record.frameNo, record.pts);
    return status;
}

// The view goes back into the host's record, its only field the library writes.
int recordFrame(PortFrameRecording* recording, void* data, int length) {
    // A port without this target answers exactly as for a command that does not exist; the shape
    // and track handlers follow the same rule.
    if (recording == nullptr) return kIoctlUnknownCommand;
    KX_RECORD_FRAME request;
    int status = readRecord(data, length, KX_RECORD_FRAME_SIZE_V1, &request);
    if (status != kIoctlDone) return status;
    status = recording->recordFrame(request);
    // Runs whatever recordFrame returned, so on failure too the host's view holds what the call
    // left in the request. Copying just these bytes leaves the host's other fields as they were.
    std::memcpy(static_cast<unsigned char*>(data) + offsetof(KX_RECORD_FRAME, view),
                &request.view, sizeof request.view);
    return status;
}

// No field of the record is used, but it must still be readable: a malformed request releases
// nothing.
int releaseFrame(PortFrameRecording* recording, const void* data, int length) {
    if (recording == nullptr) return kIoctlUnknownCommand;
    KX_RELEASE_FRAME record;
    const int status = readRecord(data, length, KX_RELEASE_FRAME_SIZE_V1, &record);
    if (status == kIoctlDone) recording->releaseFrame();
    return status;
}

// Once the record has been read, the result is whatever replace returns, passed on unchanged;
// shapeEvent and resetCounts do likewise.
int setShapes(PortShapes* shapes, const void* data, int length) {
    if (shapes == nullptr) return kIoctlUnknownCommand;
    KX_SHAPES record;
    const int status = readRecord(data, length, KX_SHAPES_SIZE_V1, &record);
    return status == kIoctlDone ? shapes->replace(record) : status;
}

int shapeEvent(PortShapes* shapes, const void* data, int length) {
    if (shapes == nullptr) return kIoctlUnknownCommand;
    KX_SHAPE_EVENT record;
    const int status = readRecord(data, length, KX_SHAPE_EVENT_SIZE_V1, &record);
    return status == kIoctlDone ? shapes->event(record.id, record.pts) : status;
}

int resetCounts(PortShapes* shapes, const void* data, int length) {
    if (shapes == nullptr) return kIoctlUnknownCommand;
    KX_RESET_COUNTS record;
    const int status = readRecord(data, length, KX_RESET_COUNTS_SIZE_V1, &record);
    return status == kIoctlDone ? shapes->resetCounts(record.flags, record.id) : status;
}

// The record travels both ways: it is read first as the host's request, completed in place by
// readCounts, and then written back to the same buffer.
int getShapeCounts(const PortShapes* shapes, void* data, int length) {
    if (shapes == nullptr) return kIoctlUnknownCommand;
    KX_SHAPE_COUNTS record;
    const int status = readRecord(data, length, KX_SHAPE_COUNTS_SIZE_V1, &record);
    if (status != kIoctlDone) return status;
    shapes->readCounts(record);
    return writeRecord(data, length, KX_SHAPE_COUNTS_SIZE_V1, record);
}

int setFrameTime(PortShapes* shapes, const void* data, int length) {
    if (shapes == nullptr) return kIoctlUnknownCommand;
    KX_FRAME_TIME record;
    const int status = readRecord(data, length, KX_FRAME_TIME_SIZE_V1, &record);
    if (status == kIoctlDone) shapes->setFrameTime(record.unixMicroseconds);
    return status;
}

// Values the option refuses give KX_ERROR_BOUNDS, which keeps them apart from a record that could
// not be read.
int setTracks(TracksOption* tracks, const void* data, int length) {
    if (tracks == nullptr) return kIoctlUnknownCommand;
    KX_TRACKS record;
    const int status = readRecord(data, length, KX_TRACKS_SIZE_V1, &record);
    if (status != kIoctlDone) return status;
    return tracks->set(record) ? kIoctlDone : KX_ERROR_BOUNDS;
}

int getTracks(const TracksOption* tracks, void* data, int length) {
    if (tracks == nullptr) return kIoctlUnknownCommand;
    return writeRecord(data, length, KX_TRACKS_SIZE_V1, tracks->get());
}

// The sink is handed over without any port, so it is not a per-port setting.
int setLogSink(const void* data, int length) {
    KX_LOG_SINK sink;
    const int status = readRecord(data, length, KX_LOG_SINK_SIZE_V1, &sink);
    if (status == kIoctlDone) OS_SetLogSink(sink.write, sink.user);
    return status;
}

}  // namespace

// Bits 0-7 hold the flags, 8-15 the plate alpha, 16-31 the text scale and 32-47 the smallest text
// size. With no flags, alpha 0x80, scale 100 and 12 pixels the word is 0xC00648000. The fields are
// widened before shifting, since a shift by 32 would not fit an int. labelStyle and the shorter
// setLabelStyle unpack by the same positions, so all three must change together.
uint64_t CKXPortOptions::packStyle(const LabelStyle& style) {
    // A known flag above bit 7 would run into the alpha bits, so the build stops instead.
    static_assert(LabelStyle::kKnownFlags <= 0xFF, "the flags fit the low byte");
    return (style.flags & LabelStyle::kKnownFlags) | (static_cast<uint64_t>(style.plateAlpha) << 8) |
           (static_cast<uint64_t>(style.textScale) << 16) |
           (static_cast<uint64_t>(style.minTextPixels) << 32);
}

// A single load yields a matching set of fields. Relaxed order is enough because no other data is
// published through this word.
LabelStyle CKXPortOptions::labelStyle() const {
    const uint64_t packed = style_.load(std::memory_order_relaxed);
    LabelStyle style;
    style.flags = static_cast<uint32_t>(packed & 0xFF);
    style.plateAlpha = static_cast<uint8_t>(packed >> 8);
    style.textScale = static_cast<uint16_t>(packed >> 16);
    style.minTextPixels = static_cast<uint16_t>(packed >> 32);
    return style;
}

void CKXPortOptions::setLabelStyle(uint32_t flags, uint8_t plateAlpha) {
    // A version-1 record keeps the text size: one exchange, so that a concurrent SET of the
    // size is not lost.
    uint64_t current = style_.load(std::memory_order_relaxed);
    LabelStyle style;
    // A failed exchange, which the weak form may report even without a change, reloads current.
    // The text fields are therefore taken afresh on the next round, while flags and alpha stay the
    // caller's.
    do {
        style.flags = flags;
        style.plateAlpha = plateAlpha;
        style.textScale = static_cast<uint16_t>(current >> 16);
        style.minTextPixels = static_cast<uint16_t>(current >> 32);
    } while (!style_.compare_exchange_weak(current, packStyle(style), std::memory_order_relaxed));
}

// Replaces all four fields, so a plain store will do: nothing of the old word has to be kept.
void CKXPortOptions::setLabelStyle(uint32_t flags, uint8_t plateAlpha, uint16_t textScale,
                                   uint16_t minTextPixels) {
    LabelStyle style;
    style.flags = flags;
    style.plateAlpha = plateAlpha;
    // Zero asks for the default and must be tested before the clamp, which would otherwise turn it
    // into the minimum. Other values are pulled into the permitted range, not refused.
    style.textScale =
        textScale == 0 ? LabelStyle::kDefaultTextScale
                       : std::min(std::max(textScale, LabelStyle::kMinTextScale), LabelStyle::kMaxTextScale);
    style.minTextPixels = minTextPixels;
    style_.store(packStyle(style), std::memory_order_relaxed);
}

// Negative sizes are refused before anything is stored; zero is accepted. Flag bits other than the
// two known ones are dropped without an error, so a later GET does not return them.
bool CKXPortOptions::setVideoRect(const VideoRect& rect) {
    if (rect.width < 0 || rect.height < 0) return false;
    VideoRect stored = rect;
    stored.flags &= KX_VIDEO_CLIP | KX_VIDEO_OWN_PROJECTION;
    std::lock_guard<std::mutex> guard(videoRectLock_);
    videoRect_ = stored;
    return true;
}

// Returns a copy made under the lock, so a caller cannot see the position of one rectangle with
// the size of another.
VideoRect CKXPortOptions::videoRect() const {
    std::lock_guard<std::mutex> guard(videoRectLock_);
    return videoRect_;
}

// Writer's half of the sequence scheme: the counter is odd while values are changing and even once
// they are complete, for example 4, then 5, then 6. It is loaded and stored separately, not
// incremented atomically, so one thread at a time may publish.
void CKXPortOptions::publishStats(const KX_FRAME_STATS& stats) {
    // The position in this array is the counter's identity: stats() reads the values back by
    // index, so both lists must keep the same order.
    const uint32_t values[kCounters] = {
        stats.objectsHeld, stats.objectsDrawn,     stats.objectsTooOld,
        stats.goodsDrawn,  stats.motionCellsDrawn, stats.lines,
        stats.glyphs,      stats.fontsBuilt,       stats.glyphsRasterised};
    // Release stores, not a fence (which ThreadSanitizer cannot follow): a reader that sees any
    // new value also sees the odd sequence stored before it.
    const uint32_t start = sequence_.load(std::memory_order_relaxed);
    sequence_.store(start + 1, std::memory_order_relaxed);
    for (int i = 0; i < kCounters; ++i) counters_[i].store(values[i], std::memory_order_release);
    drawNanoseconds_.store(stats.drawNanoseconds, std::memory_order_release);
    // Release order makes the finished values visible to a reader that acquires this even number.
    sequence_.store(start + 2, std::memory_order_release);
}

// Reader's half: it takes no lock and never holds up the publisher, but repeats until it has a
// complete set. With 4 before and 5 after it retries, with 5 before it retries, and with 6 both
// times it accepts.
KX_FRAME_STATS CKXPortOptions::stats() const {
    uint32_t values[kCounters];
    uint64_t nanoseconds;
    uint32_t before, after;
    do {
        before = sequence_.load(std::memory_order_acquire);
        for (int i = 0; i < kCounters; ++i) values[i] = counters_[i].load(std::memory_order_acquire);
        nanoseconds = drawNanoseconds_.load(std::memory_order_acquire);
        // May be relaxed because the acquire loads above cannot be moved after it, so the check
        // really comes last.
        after = sequence_.load(std::memory_order_relaxed);
    } while ((before & 1) != 0 || before != after);
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    stats.objectsHeld = values[0];
    stats.objectsDrawn = values[1];
    stats.objectsTooOld = values[2];
    stats.goodsDrawn = values[3];
    stats.motionCellsDrawn = values[4];
    stats.lines = values[5];
    stats.glyphs = values[6];
    stats.fontsBuilt = values[7];
    stats.glyphsRasterised = values[8];
    stats.drawNanoseconds = nanoseconds;
    return stats;
}

// A command outside the library's range reports success and leaves data untouched, while an
// unassigned code inside it gives kIoctlUnknownCommand. The pointer targets (recording, shapes,
// tracks) may be null, and their handlers check for that.
int runPortIoctl(const PortIoctlTargets& port, int command, void* data, int length) {
    if (!inLibraryRange(command)) return kIoctlDone;
    switch (static_cast<uint32_t>(command)) {
        case KX_IOCTL_SET_LABEL_STYLE: return setLabelStyle(port.options, data, length);
        case KX_IOCTL_GET_LABEL_STYLE: return getLabelStyle(port.options, data, length);
        case KX_IOCTL_GET_FRAME_STATS: return getFrameStats(port.options, data, length);
        case KX_IOCTL_SET_TRACKING: return setTracking(port.tracking, data, length);
        case KX_IOCTL_GET_TRACKING: return getTracking(port.tracking, data, length);
        case KX_IOCTL_SET_LOG_SINK: return setLogSink(data, length);
        case KX_IOCTL_SET_VIDEO_RECT: return setVideoRect(port.options, data, length);
        case KX_IOCTL_GET_VIDEO_RECT: return getVideoRect(port.options, data, length);
        case KX_IOCTL_HIT_TEST: return runHitTest(port.hits, data, length);
        case KX_IOCTL_SET_FONT: return setFont(data, length);
        case KX_IOCTL_REPORT_COMPLETE: return noteCompleteReport(port.objects, data, length);
        case KX_IOCTL_RECORD_FRAME: return recordFrame(port.recording, data, length);
        case KX_IOCTL_RELEASE_FRAME: return releaseFrame(port.recording, data, length);
        case KX_IOCTL_SET_SHAPES: return setShapes(port.shapes, data, length);
        case KX_IOCTL_SHAPE_EVENT: return shapeEvent(port.shapes, data, length);
        case KX_IOCTL_RESET_COUNTS: return resetCounts(port.shapes, data, length);
        case KX_IOCTL_GET_SHAPE_COUNTS: return getShapeCounts(port.shapes, data, length);
        case KX_IOCTL_SET_FRAME_TIME: return setFrameTime(port.shapes, data, length);
        case KX_IOCTL_SET_TRACKS: return setTracks(port.tracks, data, length);
        case KX_IOCTL_GET_TRACKS: return getTracks(port.tracks, data, length);
        default: return kIoctlUnknownCommand;
    }
}
