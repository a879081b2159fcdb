#pragma once

#include "drawer/base_drawer.h"
#include "frameview/recorded_frame.h"
#include "kestrix.h"
#include "log/os_log.h"
#include "motion/motion_store.h"
#include "base/zr_ref.h"
#include "store/frame_objects.h"
#include "store/object_store.h"
#include "render/label_layout.h"
#include "render/object_overlays.h"
#include "render/shape_overlay.h"
#include "render/track_overlay.h"
#include "shapes/port_shapes.h"
#include "unit/hit_boxes.h"
#include "unit/port_options.h"
#include "unit/tracking_option.h"
#include "unit/tracks_option.h"
#include "unit/type_setting.h"

#include <cstdint>
#include <optional>

// A frame's object through the object class table (store/intl_class.h) to its class's renderer,
// when the port's flag for the class is 1; classes without a row draw nothing. True when a
// renderer was given a payload.
bool drawKXIfObject(IBaseDrawer& drawer, const ObjectStyle& style, const RV_KX_INTL_OBJECT& object,
                    float sx, float sy);
// The box the object's renderer places, in window pixels (y down), cut to whole pixels as its
// lines are; false for a class without a row or an object without a payload.
bool objectBox(const RV_KX_INTL_OBJECT& object, float sx, float sy, __KX_RECT* box);

// One open port: its settings, its two stores and its drawer. Input goes to the stores; a draw
// copies the frame's objects out of them and shares the frame's grid, and renders those, so that
// no store is locked while the drawer works.
class CKXDataUnit : public ZR_Ref<CKXDataUnit>, private PortFrameRecording {
public:
    explicit CKXDataUnit(int port);
    ~CKXDataUnit() override;

    // Routing called by the exported functions.
    static int TranslateDataType(int code);
    int InputData(const uint8_t* buffer, int length, int typeIndex, int code, int frameNo);
    int DrawPTS(void* display, void* window, uint32_t pts, uint32_t frameNo);
    int Draw(void* display, void* window, int unused);
    // KX_IOCTL_RECORD_FRAME: the frame DrawPTS would draw into a window of the request's size
    // with its video rectangle, recorded into the port's view without a context.
    int recordFrame(KX_RECORD_FRAME& request) override;
    void releaseFrame() override;
    int Enable(int index, int value);
    int EnableEx(int index, int classCode, int value);
    int SetShapeLineType(int index, int value);
    int SetShapeLineWidth(int index, int value);
    int Reset(int index);
    void Clean();
    int Ioctl(int command, void* data, int length);
    int SetTime(int64_t time, int unused);

    // False when the port's own drawer could not be made: such a port is never opened.
    bool hasDrawer() const { return drawer_ != nullptr; }
    // Puts `drawer` in the unit's place and returns the one it held; the unit destroys the drawer
    // it holds when it goes. For tests and benchmarks that record or hold up the drawing; not while
    // a call runs on the port.
    IBaseDrawer* swapDrawer(IBaseDrawer* drawer);

    // Read-only views for tests: the settings of a type index, and the stores.
    const KX_TYPE_SETTING& typeSetting(int index) const { return typeSettings_[index]; }
    uint16_t langID() const { return langID_; }
    const CKXObjectStore& objectStore() const { return objects_; }
    const CKXMotionStore& motionStore() const { return motion_; }
    // The options KX_Ioctl sets and reads.
    CKXPortOptions& options() { return options_; }

    // Window pixels per analysis unit of a frame, and the area in pixels.
    struct WindowScale {
        float sx, sy;
        int32_t width, height;
    };

private:
    static bool validIndex(int index) { return index >= 0 && index < kTypeSettingCount; }

    // One frame of the port: `setup` starts the drawer's frame, `beforeClean` reads what it
    // recorded before CleanDrawer ends it.
    template <typename Setup, typename BeforeClean>
    void drawFrame(void* window, uint32_t pts, uint32_t frameNo, const VideoRect& videoRect,
                   Setup setup, BeforeClean beforeClean);
    // Named for their log lines. Each picks the frame's data with its store locked, then draws
    // the copy without the lock.
    void drawKXIfAttriByPTS(void* window, uint32_t frameNo, uint32_t pts,
                            const LabelStyle& labelStyle, const VideoRect& videoRect,
                            KX_FRAME_STATS& stats);
    const WindowScale& frameScale(void* window);
    // The frame's drawn objects counted by the set's zones and lines (objects off: none).
    void countShapes(const ShapeSetRef& shapes, bool objectsDrawn, const ObjectStyle& style,
                     uint32_t pts);
    void drawShapes(const ShapeSet& shapes, ShapeLayer layer, const WindowScale& scale,
                    const LabelStyle& labelStyle);
    // The object's path from where the counts last examined it, into pathSteps_.
    void pathStepsOf(const ObjectPathView& path, uint64_t key);
    // Each drawn face's, vehicle's and body's path, behind the objects.
    void drawTracks(const TrackLook& look, const ObjectStyle& style, const WindowScale& scale);
    // Warnings for a frame that draws less than the port holds.
    void warnOfUndrawnObjects(uint32_t frameNo, uint32_t pts);
    void drawKXMotionFullByPTS(void* window, uint32_t frameNo, uint32_t pts,
                               KX_FRAME_STATS& stats);

    KX_TYPE_SETTING typeSettings_[kTypeSettingCount];
    // 0x0409 (English, United States): nothing in the interface sets it.
    const uint16_t langID_ = 0x0409;
    TrackingOption tracking_;
    TracksOption tracks_;
    IBaseDrawer* drawer_ = nullptr;
    CKXObjectStore objects_;
    CKXMotionStore motion_;
    // Reused from frame to frame: once warmed up, a draw allocates nothing for them.
    CKXFrameObjects frameObjects_;
    CKXPortOptions options_;
    LabelLayout labelLayout_;
    WarningGate warnings_;
    HitBoxes hits_;
    // The host's shapes; their counts, the host's requests and the drawing kept by the draw.
    PortShapes shapes_;
    ShapeCounter shapeCounts_;
    CountRequests shapeRequests_;
    ShapeOverlay shapeOverlay_;
    std::vector<PathStep> pathSteps_;  // one object's path at a time
    std::vector<TrackPoint> trackPoints_;  // one object's track at a time
    std::optional<WindowScale> frameScale_;  // for the frame being drawn
    CKXRecordedFrame recorded_;
};
