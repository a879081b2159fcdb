/*
 * Drives one port through the library's exported calls and checks the results that can be
 * predicted. The constructor opens the port and enables the data type, the destructor closes it,
 * and in between FuzzSession::run reaches the overrides here. Records enter through
 * handOverRecords, which checks both stores and then draws. Each draw goes through drawFrame,
 * which first installs a new FrameCheckDrawer. The stamps and the window size live in the base
 * class, while tracks_ mirrors the last accepted track settings for decorate to compare with what
 * the port reads back.
 */
#include "fuzz_port.h"

#include "frame_check_drawer.h"
#include "kestrix.h"
#include "registry/kx_data.h"
#include "store_checks.h"
#include "unit/kx_data_unit.h"

namespace {

// Every FuzzPort uses this one number, so two must not be alive at once: the constructor's check
// expects the port to be closed.
constexpr int kFuzzPort = 7;

// The port's unit with a reference held; fails the input when the port closed itself.
class HeldUnit {
public:
    explicit HeldUnit(int port) : unit_(CKXData::instance()->getUnit(port)) {
        fuzzCheck(unit_ != nullptr, "the fuzz port closed itself");
    }
    ~HeldUnit() { unit_->release(); }
    // A copy would release the same reference a second time in its destructor.
    HeldUnit(const HeldUnit&) = delete;
    HeldUnit& operator=(const HeldUnit&) = delete;
    CKXDataUnit* operator->() const { return unit_; }

private:
    CKXDataUnit* unit_;
};

}  // namespace

FuzzPort::FuzzPort(int dataType) : dataType_(dataType), port_(kFuzzPort) {
    // A port left open by an earlier input would carry its state over: a leak of the harness.
    fuzzCheck(KX_Open(port_) == 1, "the fuzz port is still open");
    KX_SetEnable(port_, dataType_, 1);
}

FuzzPort::~FuzzPort() {
    KX_Close(port_);
    fuzzCheck(KX_GetLastError(port_) == -1, "a closed port still answers");
}

void FuzzPort::handOverRecords(FuzzReader& in, const void* records, size_t recordSize,
                               size_t count) {
    // handOver may swap in a data type the library does not know, so the call below takes
    // handover.dataType and not dataType_. The stores must hold up in either case.
    const FuzzHandover handover = handOver(in, dataType_, records, recordSize, count);
    KX_InputCommonData(port_, handover.dataType, handover.buffer.data(), handover.buffer.length(),
                       handover.frameNo);
    {
        const HeldUnit unit(port_);
        checkObjectStore(unit->objectStore());
        checkMotionStore(unit->motionStore());
    }
    drawCurrentFrame();
}

// draw.window is not needed here: run has already stored it in window_, which drawFrame reads.
void FuzzPort::draw(const FuzzDraw& draw) { drawFrame(draw.frame, draw.pts); }

void FuzzPort::drawCurrentFrame() { drawFrame(stamps_.frameBase(), stamps_.ptsBase()); }

void FuzzPort::drawFrame(uint32_t frame, uint32_t pts) {
    {
        const HeldUnit unit(port_);
        // The unit takes the new drawer and gives back the previous one, which is destroyed here.
        // The reference is released at the end of this block, before the draw call.
        DestroyDrawer(unit->swapDrawer(new FrameCheckDrawer(window_.width, window_.height)));
    }
    // KX_Draw_PTS takes pts before frame, the reverse of drawFrame. Both are uint32_t, so swapping
    // them would still compile.
    fuzzCheck(KX_Draw_PTS(port_, nullptr, 0, pts, frame) == 0, "draw on an open port failed");
}

void FuzzPort::changeSetting(const FuzzSetting& setting) {
    switch (setting.kind) {
        case FuzzSetting::kEnable: KX_SetEnable(port_, dataType_, setting.value); break;
        case FuzzSetting::kEnableEx:
            KX_SetEnableEx(port_, dataType_, setting.classCode, setting.value);
            break;
        case FuzzSetting::kLineType: KX_SetShapeLineType(port_, dataType_, setting.value); break;
        case FuzzSetting::kLineWidth: KX_SetShapeLineWidth(port_, dataType_, setting.value); break;
        case FuzzSetting::kEnableUnknownType:
            KX_SetEnable(port_, setting.dataType, setting.value);
            break;
        // The gap travels in classCode. A gap of -1 becomes 4294967295 in the cast, and the call
        // must still return 0.
        case FuzzSetting::kTracking: {
            KX_TRACKING tracking = {sizeof tracking, static_cast<uint32_t>(setting.value),
                                    static_cast<uint32_t>(setting.classCode)};
            fuzzCheck(KX_Ioctl(port_, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking) == 0,
                      "tracking refused on an open port");
            break;
        }
        case FuzzSetting::kReportComplete: {
            KX_REPORT report = {sizeof report, static_cast<uint32_t>(setting.value),
                                stamps_.frameBase(), stamps_.ptsBase()};
            fuzzCheck(KX_Ioctl(port_, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report) == 0,
                      "a report refused on an open port");
            break;
        }
    }
}

// Every call's status is the documented one: the decor's shape sets are all within bounds.
void FuzzPort::decorate(FuzzDecor& decor) {
    fuzzCheck(KX_Ioctl(port_, KX_IOCTL_SET_TRACKS, &decor.tracks, sizeof decor.tracks) ==
                  decor.tracksStatus,
              "tracks: not the documented status");
    // Rejected tracks leave the mirror alone: a maxPoints of 21 expects KX_ERROR_BOUNDS, and the
    // read-back below must then show the earlier settings.
    if (decor.tracksStatus == 0) {
        tracks_ = decor.tracks;
        tracks_.flags &= KX_TRACKS_ON | KX_TRACKS_CENTRE;
    }
    // Filled with sevens because tracks_ is all zero until something is accepted, so a zeroed
    // record would match even if the call wrote nothing.
    KX_TRACKS stored{sizeof stored, 7, 7, 7};
    fuzzCheck(KX_Ioctl(port_, KX_IOCTL_GET_TRACKS, &stored, sizeof stored) == 0,
              "tracks not read back on an open port");
    fuzzCheck(stored.flags == tracks_.flags && stored.maxPoints == tracks_.maxPoints &&
                  stored.lineWidth == tracks_.lineWidth,
              "tracks read back not as set");
    if (decor.hasFrameTime) {
        KX_FRAME_TIME time{sizeof time, 0, decor.unixMicroseconds};
        fuzzCheck(KX_Ioctl(port_, KX_IOCTL_SET_FRAME_TIME, &time, sizeof time) == 0,
                  "frame time refused on an open port");
    }
    // The set points into decor's vectors and strings, so decor must stay alive and unchanged
    // until the call returns.
    KX_SHAPES set = decor.shapeSet();
    fuzzCheck(KX_Ioctl(port_, KX_IOCTL_SET_SHAPES, &set, sizeof set) == 0,
              "a shape set within bounds refused");
    if (decor.hasEvent) {
        KX_SHAPE_EVENT event{sizeof event, decor.eventId, stamps_.ptsBase(), 0};
        // Ids run from 1 to the number of shapes just set, so the event has to follow the set.
        // With three shapes, ids 1 to 3 expect 0, while 0 and 4 expect KX_ERROR_BOUNDS.
        const bool known = decor.eventId >= 1 && decor.eventId <= decor.shapes.size();
        fuzzCheck(KX_Ioctl(port_, KX_IOCTL_SHAPE_EVENT, &event, sizeof event) ==
                      (known ? 0 : KX_ERROR_BOUNDS),
                  "shape event: not the documented status");
    }
}

void FuzzPort::drop(const FuzzDrop& drop) {
    switch (drop.kind) {
        case FuzzDrop::kReset:
            fuzzCheck(KX_Reset(port_, dataType_) == 1, "reset of an open port failed");
            break;
        case FuzzDrop::kClean: KX_Clean(port_, 0); break;
        case FuzzDrop::kResetUnknownType: KX_Reset(port_, drop.dataType); break;
    }
}
