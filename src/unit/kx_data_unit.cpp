/*
 * Keeps one port's data and settings and turns them into frames. Input goes by type index to the
 * object store or the motion store; a draw picks from both what lies near the asked frame number
 * and PTS. A window draw and a recorded frame share drawFrame, which prepares the drawer, draws
 * shapes, tracks and objects, publishes the hit boxes, draws the motion grid, cleans the drawer
 * and publishes the statistics. The settings are atomics that a frame reads as it goes, while the
 * frame's scale, selection and scratch buffers are members reused from one frame to the next, so
 * two frames of one unit must not run at once.
 */
#include "unit/kx_data_unit.h"

#include "log/os_log.h"
#include "render/motion_draw.h"
#include "render/object_dispatch.h"
#include "store/intl_class.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <type_traits>

namespace {

using WindowScale = CKXDataUnit::WindowScale;

// Converting a float beyond the int range is undefined, so both ends are tested first. The first
// test is negated so that NaN, which fails every comparison, gives INT32_MIN too. 2147483648.0f is
// exactly one above INT32_MAX, which a float cannot hold, hence >= there.
int32_t saturated(float value) {
    if (!(value > -2147483648.0f)) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Window pixels per analysis unit, for objects and motion grids alike. A video rectangle of up
// to INT32_MAX pixels a side is a float that rounds beyond the int range.
WindowScale windowScale(IBaseDrawer& drawer, void* window) {
    // Zeroed first, so a drawer that fills nothing in gives an empty area and a scale of 0 rather
    // than stray values.
    __KX_RECT rect = {};
    drawer.GetDrawWindowRect(window, &rect);
    return {(rect.right - rect.left) / KX_ANALYSIS_SPACE,
            (rect.bottom - rect.top) / KX_ANALYSIS_SPACE, saturated(rect.right - rect.left),
            saturated(rect.bottom - rect.top)};
}

// Where KEEP_INSIDE keeps label columns: the window, or what the drawer says of its video
// rectangle.
LabelRect labelBounds(const IBaseDrawer& drawer, const WindowScale& scale) {
    __KX_RECT bounds;
    if (drawer.GetDrawBounds(&bounds)) return {bounds.left, bounds.top, bounds.right, bounds.bottom};
    return {0.0f, 0.0f, static_cast<float>(scale.width), static_cast<float>(scale.height)};
}

TextStyle textStyleOf(const LabelStyle& labels) {
    TextStyle style;
    style.plate = labels.has(KX_LABEL_PLATE);
    style.plateAlpha = labels.plateAlpha;
    style.outline = labels.has(KX_LABEL_OUTLINE);
    // Columns the port places itself are drawn where it put them.
    style.atOutline = labels.has(KX_LABEL_KEEP_INSIDE) || labels.has(KX_LABEL_APART);
    style.contrast = labels.has(KX_LABEL_CONTRAST);
    return style;
}

// Every class's flag index has its flag in the port's settings and in the renderers' style.
template <typename... Rows>
constexpr bool flagIndicesFit(IntlClassTable<Rows...>) {
    // The array's length is read from its type, so a flag added to the settings but not to
    // kClassFlagCount, or the reverse, stops the build. objectStyle's loop relies on the two being
    // equal.
    constexpr int flags = static_cast<int>(std::extent_v<decltype(KX_TYPE_SETTING::bSubEnable)>);
    return flags == kClassFlagCount &&
           ((Rows::flagIndex >= 0 && Rows::flagIndex < kClassFlagCount) && ...);
}
static_assert(flagIndicesFit(IntlClasses{}), "a class's flag has a place in the port's settings");

// Copies the class flags once for the frame. Counts, tracks and objects all go by this copy, so a
// class switched on or off meanwhile is treated alike by all three and changes with the next
// frame.
ObjectStyle objectStyle(const KX_TYPE_SETTING& setting, uint16_t langID, LabelLayout* labels,
                        const LabelStyle& labelStyle) {
    ObjectStyle style{setting.lineType(),
                      setting.lineWidth(),
                      langID,
                      {},
                      labels,
                      textStyleOf(labelStyle),
                      labelStyle.has(KX_LABEL_ROWS_FOLLOW_TEXT),
                      labelStyle.has(KX_LABEL_NAME_BANDS)};
    for (int i = 0; i < kClassFlagCount; ++i) style.drawn[i] = setting.subEnable(i);
    return style;
}

// The object's box in the area's pixels: moved to the video rectangle when there is one.
void keepHitBox(HitBoxes& hits, const RV_KX_INTL_OBJECT& object, const WindowScale& scale,
                const VideoRect& rect) {
    // Read only after objectBox has returned true; otherwise it was never written. The corners are
    // put in order and moved before the cut to whole pixels: a left edge at 10.7 in a video
    // rectangle at x 100 becomes 110.
    __KX_RECT box;
    if (!objectBox(object, scale.sx, scale.sy, &box)) return;
    const float dx = rect.wholeArea() ? 0.0f : static_cast<float>(rect.x);
    const float dy = rect.wholeArea() ? 0.0f : static_cast<float>(rect.y);
    hits.add({object.byClassID, object.nObjectID, saturated(std::min(box.left, box.right) + dx),
              saturated(std::min(box.top, box.bottom) + dy),
              saturated(std::max(box.left, box.right) + dx),
              saturated(std::max(box.top, box.bottom) + dy)});
}

// A plain cast would keep the low 32 bits alone and report 4294967297 as 1.
uint32_t clampedCount(size_t count) {
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

}  // namespace

// The class code alone decides which record type pObject is cast to, so the two must agree. A null
// pObject stays null through the cast and is left to the callee. The result stays false when the
// visitor is not called for the code.
bool drawKXIfObject(IBaseDrawer& drawer, const ObjectStyle& style, const RV_KX_INTL_OBJECT& object,
                    float sx, float sy) {
    bool drawn = false;
    visitIntlClass(object.byClassID, [&](auto row) {
        using Record = typename decltype(row)::PayloadRecord;
        drawn = drawIntlPayloadIfEnabled(drawer, style, row.flagIndex,
                                         static_cast<const Record*>(object.pObject), sx, sy);
    });
    return drawn;
}

// The box is written only when the visitor is called; a caller must test the result before using
// it.
bool objectBox(const RV_KX_INTL_OBJECT& object, float sx, float sy, __KX_RECT* box) {
    return visitPayload(object,
                        [&](const auto& payload, auto) { *box = payloadBox(payload, sx, sy); });
}

// Objects start with each class shown, line type 1 and width 3, motion grids with width 2. nEnable
// is not touched here and keeps the value its own type gives it.
CKXDataUnit::CKXDataUnit(int /*port*/) {
    KX_TYPE_SETTING& intl = typeSettings_[kTypeIndexIntl];
    for (auto& flag : intl.bSubEnable) flag = 1;
    intl.nLineType = 1;
    intl.nLineWidth = 3;
    typeSettings_[kTypeIndexMotion].nLineWidth = 2;
    // May leave a null drawer, which is why the draw calls test for one before they begin.
    drawer_ = CreateDrawer(0);
}

// Destroys the drawer installed at this moment, which may be one given through swapDrawer.
CKXDataUnit::~CKXDataUnit() {
    objects_.clearAllMapListKXIfAttri();
    objects_.clearAllGoodsBatches();
    motion_.clearListKXMotionFull();
    DestroyDrawer(drawer_);
    drawer_ = nullptr;
}

// Ownership passes both ways: the unit will destroy the new drawer, and the caller must see to the
// one returned. With null installed, draws do nothing and recordFrame fails.
IBaseDrawer* CKXDataUnit::swapDrawer(IBaseDrawer* drawer) {
    IBaseDrawer* previous = drawer_;
    drawer_ = drawer;
    return previous;
}

// Codes other than these two share one index, which InputData has no store for and so rejects.
int CKXDataUnit::TranslateDataType(int code) {
    if (code == KX_DATATYPE_INTL) return kTypeIndexIntl;
    if (code == KX_DATATYPE_MOTION) return kTypeIndexMotion;
    return kTypeIndexOther;
}

int CKXDataUnit::InputData(const uint8_t* buffer, int length, int typeIndex, int code,
                           int frameNo) {
    // Stays -1 for an index without a store, so such input is warned of below just like input a
    // store refused. The type code serves the warning alone; typeIndex picks the store.
    int status = -1;
    if (typeIndex == kTypeIndexIntl)
        status = objects_.parseKXIfAttriByPTS(buffer, length, frameNo);
    else if (typeIndex == kTypeIndexMotion)
        status = motion_.parseKXMotionFullByPTS(buffer, length, frameNo);
    if (status != 0)
        OS_Warn(warnings_, WarningKind::RejectedInput, LogAudience::WarningsOnly,
                "Warn | input of %d bytes of type %d rejected%s.\n", length, code,
                buffer == nullptr ? ": no buffer" : "");
    return status;
}

// The two callables are where a window draw and a recording differ. setup runs once the drawer has
// its video rectangle and text sizing, and before anything is drawn; beforeClean runs after the
// last draw but ahead of CleanDrawer, where recordFrame reads the drawer's list.
template <typename Setup, typename BeforeClean>
void CKXDataUnit::drawFrame(void* window, uint32_t pts, uint32_t frameNo,
                            const VideoRect& videoRect, Setup setup, BeforeClean beforeClean) {
    const auto start = std::chrono::steady_clock::now();
    // Starts at zero each frame, so a type that is off, or finds nothing to draw, reports 0 and
    // not an earlier frame's figure.
    KX_FRAME_STATS stats{};
    const LabelStyle labelStyle = options_.labelStyle();
    drawer_->SetVideoRect(videoRect);
    drawer_->SetTextSizing({labelStyle.textScale, labelStyle.minTextPixels});
    setup();
    hits_.beginFrame();
    // Forgets the last frame's scale; the window or video rectangle may have changed size since.
    frameScale_.reset();
    drawKXIfAttriByPTS(window, frameNo, pts, labelStyle, videoRect, stats);
    // Done even when the object pass returned early: the frame then has no boxes, and a hit test
    // no longer finds those of the frame before.
    hits_.publish();
    drawKXMotionFullByPTS(window, frameNo, pts, stats);
    beforeClean();
    drawer_->CleanDrawer();
    const DrawCounts counts = drawer_->FrameCounts();
    stats.lines = counts.lines;
    stats.glyphs = counts.glyphs;
    stats.fontsBuilt = counts.fontsBuilt;
    stats.glyphsRasterised = counts.glyphsRasterised;
    // Covers setup, drawing and CleanDrawer, and for a recording the building of its frame as
    // well. The clock is steady, so a change of the system time cannot distort it.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    stats.drawNanoseconds = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    options_.publishStats(stats);
}

// Returns 0 without a drawer too, and then leaves the statistics and hit boxes of the last frame
// in place.
int CKXDataUnit::DrawPTS(void* display, void* window, uint32_t pts, uint32_t frameNo) {
    if (drawer_ == nullptr) return 0;
    drawFrame(window, pts, frameNo, options_.videoRect(),
              [&] { drawer_->SetupDrawer(display, window); }, [] {});
    return 0;
}

namespace {

// An area side of 0 or beyond KX_RECORD_MAX_AREA is refused. Video sizes may be 0 and have no
// upper limit here, and the position is not checked, so the rectangle may lie partly or wholly
// outside the area.
bool recordableArea(const KX_RECORD_FRAME& request) {
    const auto inRange = [](int32_t size) { return size >= 1 && size <= KX_RECORD_MAX_AREA; };
    return inRange(request.areaWidth) && inRange(request.areaHeight) &&
           request.videoWidth >= 0 && request.videoHeight >= 0;
}

// The clip box the OpenGL path's scissor and viewport give the frame, in window terms.
FrameArea recordedArea(const KX_RECORD_FRAME& request, const VideoRect& rect) {
    const bool clip = !rect.wholeArea() && (rect.flags & KX_VIDEO_CLIP) != 0;
    // Turns the top edge, counted downward, into a lower edge counted upward: in an area 1080
    // high, a rectangle at y 100 with height 400 has its lower edge at 580. The first operand
    // makes the sum 64 bits wide, as an extreme position or height would overflow 32.
    const int64_t lowerY = int64_t{request.areaHeight} - rect.y - rect.height;
    return frameArea(request.areaWidth, request.areaHeight, clip, rect.x, lowerY, rect.width,
                     rect.height);
}

}  // namespace

// The view is cleared first, so no failure leaves the caller an old pointer. Each failure also
// releases the frame recorded before, so a refused request ends that one as well.
int CKXDataUnit::recordFrame(KX_RECORD_FRAME& request) {
    request.view = nullptr;
    if (drawer_ == nullptr || !recordableArea(request)) {
        recorded_.release();
        return KX_ERROR_BOUNDS;
    }
    VideoRect rect;
    rect.x = request.videoX;
    rect.y = request.videoY;
    rect.width = request.videoWidth;
    rect.height = request.videoHeight;
    rect.flags = request.videoFlags & KX_VIDEO_CLIP;
    bool built = false;
    drawFrame(
        nullptr, request.pts, request.frameNo, rect,
        [&] { drawer_->SetupRecording(request.areaWidth, request.areaHeight); },
        [&] {
            // A null list or a failed build leaves built false. The frame has then still been
            // drawn in full, its statistics and hit boxes published, and only the recording is
            // given up.
            const CKXDrawList* list = drawer_->RecordedList();
            built = list != nullptr && recorded_.build(*list, recordedArea(request, rect));
        });
    if (!built) {
        recorded_.release();
        return KX_ERROR_BOUNDS;
    }
    // The view belongs to recorded_ and is not the caller's to free. It must not be used after
    // releaseFrame or the next recordFrame, even one that fails.
    request.view = recorded_.view();
    return 0;
}

void CKXDataUnit::releaseFrame() { recorded_.release(); }

// Sets up and cleans the drawer with nothing drawn between. The statistics and hit boxes stay
// those of the last real frame.
int CKXDataUnit::Draw(void* display, void* window, int /*unused*/) {
    if (drawer_ == nullptr) return 0;
    drawer_->SetupDrawer(display, window);
    drawer_->CleanDrawer();
    return 0;
}

// The order of the steps is the order of the layers: shapes under the objects, tracks, objects,
// then shapes over them. Shapes are drawn even with objects switched off, so the early return
// needs both to be absent.
void CKXDataUnit::drawKXIfAttriByPTS(void* window, uint32_t frameNo, uint32_t pts,
                                     const LabelStyle& labelStyle, const VideoRect& videoRect,
                                     KX_FRAME_STATS& stats) {
    OS_OutputDebugString("Info | Enter drawKXIfAttriByPTS.\n");
    const KX_TYPE_SETTING& setting = typeSettings_[kTypeIndexIntl];
    const ShapeSetRef shapes = shapes_.current();  // this frame's set, whatever the host sends now
    const bool objectsOn = setting.enable() == 1;
    if (!objectsOn && !shapes) return;
    const WindowScale& scale = frameScale(window);
    const ObjectStyle style = objectStyle(setting, langID_, &labelLayout_, labelStyle);
    const TrackLook tracks = tracks_.forFrame();
    if (objectsOn) {
        labelLayout_.beginFrame(labelStyle.flags, labelBounds(*drawer_, scale));
        FrameTracking tracking = tracking_.forFrame();
        if (shapes && !shapes->wireSegments().empty()) tracking.paths = true;  // for crossings
        if (tracks.on) tracking.paths = true;
        // Paths must be asked for before this call, since crossings and tracks read them from the
        // selection it fills.
        objects_.selectFrameObjects(frameNo, pts, frameObjects_, tracking);
    }
    if (shapes) {
        // Counted before either layer is drawn, so the figures the shapes are drawn with are this
        // frame's own.
        countShapes(shapes, objectsOn, style, pts);
        drawShapes(*shapes, ShapeLayer::UnderObjects, scale, labelStyle);
    }
    if (objectsOn && tracks.on) drawTracks(tracks, style, scale);
    size_t drawn = 0;
    // With objects off, frameObjects_ was not filled this frame and may still hold an earlier
    // selection; objectsOn in the condition keeps that from being drawn. Only an object really
    // drawn is counted and gets a hit box.
    for (size_t i = 0; objectsOn && i < frameObjects_.size(); ++i) {
        if (!drawKXIfObject(*drawer_, style, frameObjects_[i], scale.sx, scale.sy)) continue;
        ++drawn;
        keepHitBox(hits_, frameObjects_[i], scale, videoRect);
    }
    if (shapes) drawShapes(*shapes, ShapeLayer::OverObjects, scale, labelStyle);
    if (!objectsOn) return;
    warnOfUndrawnObjects(frameNo, pts);
    // Goods and object histories report in separate fields, and the other kind's stay 0. A history
    // that gave this frame no object counts as too old: with 10 held and 7 selected, 3 are.
    // Objects drawn may be fewer than selected, as a class may be switched off.
    if (frameObjects_.fromGoodsBatch()) {
        stats.goodsDrawn = clampedCount(drawn);
    } else {
        stats.objectsHeld = clampedCount(frameObjects_.historiesHeld());
        stats.objectsDrawn = clampedCount(drawn);
        stats.objectsTooOld = clampedCount(frameObjects_.historiesHeld() - frameObjects_.size());
    }
    OS_OutputDebugString("Info | Leave drawKXIfAttriByPTS.\n");
}

namespace {

// The KX_REPORT_* bit of a class, 0 for goods and codes without a row.
uint32_t reportBitOf(uint8_t classID) {
    // A report index of 2 gives the bit 4. A negative index must not reach the shift, which would
    // be undefined.
    const int index = intlClassFigures(classID).reportIndex;
    return index >= 0 ? 1u << index : 0u;
}

// Where an object stands: the bottom centre of its box, in the analysis space.
KX_POINT_F standingPoint(const ObjectPlacement& placement) {
    // Y grows downward here, so half the height is added: a centre at 500 with a half height of 40
    // stands at 540.
    return {static_cast<float>(placement.nCenterX),
            static_cast<float>(int32_t{placement.nCenterY} + placement.nHalfHeight)};
}

}  // namespace

// Requests are taken and the counts finished and published whether or not objects are counted, so
// with objects off or a goods batch in use the host still gets a result for the frame.
void CKXDataUnit::countShapes(const ShapeSetRef& shapes, bool objectsDrawn,
                              const ObjectStyle& style, uint32_t pts) {
    shapes_.takeRequests(shapeRequests_);
    shapeCounts_.beginFrame(shapes, shapeRequests_, pts);
    if (objectsDrawn && shapes->hasCounts() && !frameObjects_.fromGoodsBatch()) {
        for (size_t i = 0; i < frameObjects_.size(); ++i) {
            const RV_KX_INTL_OBJECT& object = frameObjects_[i];
            CountedObject counted;
            counted.classBit = reportBitOf(object.byClassID);
            const int flag = intlClassFigures(object.byClassID).flagIndex;
            // Only what the frame draws counts: the class shown and a payload to show.
            if (counted.classBit == 0 || object.pObject == nullptr || flag < 0 ||
                style.drawn[flag] != 1)
                continue;
            // Class in the upper half, object number in the lower: class 2 with number 7 gives
            // 8589934599. The number goes through uint32_t first, as a negative one would
            // otherwise spread its sign over the class.
            counted.key = uint64_t{object.byClassID} << 32 | static_cast<uint32_t>(object.nObjectID);
            visitPayload(object, [&](const auto& payload, auto) {
                counted.standsAt = standingPoint(placementOf(payload));
            });
            if (shapeCounts_.countsCrossings()) {
                // counted.path points into pathSteps_, which the next object's steps overwrite, so
                // it is good for this one countObject call. Without crossings to count the path is
                // left unset and the work saved.
                pathStepsOf(frameObjects_.path(i), counted.key);
                counted.path = pathSteps_.data();
                counted.pathLength = pathSteps_.size();
            }
            shapeCounts_.countObject(counted);
        }
    }
    shapeCounts_.endFrame();
    shapes_.publish(shapes.get(), shapeCounts_);
}

void CKXDataUnit::drawTracks(const TrackLook& look, const ObjectStyle& style,
                             const WindowScale& scale) {
    for (size_t i = 0; i < frameObjects_.size(); ++i) {
        const RV_KX_INTL_OBJECT& object = frameObjects_[i];
        const int flag = intlClassFigures(object.byClassID).flagIndex;
        // Behind what the frame draws of faces, vehicles and bodies only.
        if (reportBitOf(object.byClassID) == 0 || object.pObject == nullptr || flag < 0 ||
            style.drawn[flag] != 1)
            continue;
        const ObjectPathView path = frameObjects_.path(i);
        // Keeps the end of the path: 50 points with a limit of 30 start at index 20. The
        // comparison comes first because the unsigned difference would wrap for a path shorter
        // than the limit.
        const size_t first = path.size() > look.maxPoints ? path.size() - look.maxPoints : 0;
        trackPoints_.clear();
        for (size_t k = first; k < path.size(); ++k) {
            const ObjectPathPoint& point = path[k];
            trackPoints_.push_back(look.centre ? TrackPoint{point.centreX(), point.centreY()}
                                               : TrackPoint{point.bottomX(), point.bottomY()});
        }
        uint32_t colour = 0;
        visitPayload(object, [&](const auto& payload, auto) { colour = payload.dwColor; });
        drawTrack(*drawer_, trackPoints_.data(), trackPoints_.size(), colour, look.lineWidth,
                  scale.sx, scale.sy);
    }
}

// Crossings are between the history's entries, not a box moved between two; the steps begin
// where the last frame's examination of the object ended.
void CKXDataUnit::pathStepsOf(const ObjectPathView& path, uint64_t key) {
    // Walks back from the end to the entry examined last and takes the steps from there on. When
    // that entry has left the history, or the object was never examined, the whole path is taken.
    pathSteps_.clear();
    size_t first = 0;
    uint32_t frameNo, pts;
    if (shapeCounts_.lastExamined(key, &frameNo, &pts))
        for (size_t i = path.size(); i-- > 0;)
            if (!path[i].interpolated && path[i].frameNo == frameNo && path[i].pts == pts) {
                // The entry examined last is itself the first step. With entries A, B and C and B
                // seen last, the steps are B and C; starting after B would lose the stretch
                // between them, and a crossing there.
                first = i;
                break;
            }
    for (size_t i = first; i < path.size(); ++i)
        if (!path[i].interpolated)
            pathSteps_.push_back({{static_cast<float>(path[i].bottomX()),
                                   static_cast<float>(path[i].bottomY())},
                                  path[i].frameNo, path[i].pts});
}

// Called once for each layer, both times with the counts countShapes has finished and with the
// frame's one scale.
void CKXDataUnit::drawShapes(const ShapeSet& shapes, ShapeLayer layer, const WindowScale& scale,
                             const LabelStyle& labelStyle) {
    const ShapeFrame frame{shapes,       shapeCounts_, shapes_.frameTime(),
                           textStyleOf(labelStyle), scale.sx, scale.sy, scale.width,
                           scale.height};
    shapeOverlay_.draw(*drawer_, frame, layer);
}

// The drawing area, asked for once a frame by whichever type draws first.
const CKXDataUnit::WindowScale& CKXDataUnit::frameScale(void* window) {
    // Filled at most once between two resets by drawFrame. The reference returned points into the
    // member, so it must not be kept beyond the frame.
    if (!frameScale_) frameScale_ = windowScale(*drawer_, window);
    return *frameScale_;
}

// Both conditions are handed over on each call, false ones included, so that warnings_ also learns
// when one has ended.
void CKXDataUnit::warnOfUndrawnObjects(uint32_t frameNo, uint32_t pts) {
    if (warnings_.admitCondition(WarningKind::GoodsKeptByHistories,
                                 frameObjects_.goodsKeptByHistories()))
        OS_Warn(warnings_, WarningKind::GoodsKeptByHistories, LogAudience::WarningsOnly,
                "Warn | goods batches are held but not drawn while the port holds %zu object "
                "histories: give goods a port of their own.\n",
                frameObjects_.historiesHeld());
    // A port that holds nothing is not warned of, nor is a frame left empty while a report is in
    // force.
    const bool allTooOld = frameObjects_.historiesHeld() > 0 && frameObjects_.empty() &&
                           !frameObjects_.reportInForce();
    if (warnings_.admitCondition(WarningKind::ObjectsTooOld, allTooOld))
        OS_Warn(warnings_, WarningKind::ObjectsTooOld, LogAudience::WarningsOnly,
                "Warn | none of %zu objects is near frame %u, PTS %u: nothing drawn.\n",
                frameObjects_.historiesHeld(), frameNo, pts);
}

void CKXDataUnit::drawKXMotionFullByPTS(void* window, uint32_t frameNo, uint32_t pts,
                                        KX_FRAME_STATS& stats) {
    OS_OutputDebugString("Info | Enter drawKXMotionFullByPTS.\n");
    const KX_TYPE_SETTING& setting = typeSettings_[kTypeIndexMotion];
    if (setting.enable() != 1) return;
    const WindowScale& scale = frameScale(window);
    // Held for this draw only: a grid the store drops meanwhile is freed here, outside its lock.
    const CKXStoredGridRef grid = motion_.pickNearestGrid(frameNo, pts);
    // With no grid near enough the cell count stays 0, as it does when motion is switched off.
    if (!grid) return;
    const int32_t cells = drawKXMotionFullData(
        *drawer_, {setting.lineType(), setting.lineWidth(), &warnings_}, *grid, scale.sx, scale.sy);
    stats.motionCellsDrawn = static_cast<uint32_t>(cells);
    OS_OutputDebugString("Info | Leave drawKXMotionFullByPTS.\n");
}

// Sets every class flag back to 1 whatever the value, so choices made through EnableEx are lost
// even when the type is being switched off. Drawing tests for exactly 1: a value of 2 switches the
// type off just as 0 does.
int CKXDataUnit::Enable(int index, int value) {
    if (!validIndex(index)) return 1;
    KX_TYPE_SETTING& setting = typeSettings_[index];
    setting.nEnable.store(value, std::memory_order_relaxed);
    for (auto& flag : setting.bSubEnable) flag.store(1, std::memory_order_relaxed);
    return 0;
}

// Switches the whole type on first, even when the value hides a class or the class code turns out
// to be unknown and -1 is returned. For types other than objects the class code and value are
// ignored.
int CKXDataUnit::EnableEx(int index, int classCode, int value) {
    if (!validIndex(index)) return 1;
    KX_TYPE_SETTING& setting = typeSettings_[index];
    setting.nEnable.store(1, std::memory_order_relaxed);
    if (index != kTypeIndexIntl) return 0;

    const int flag = intlClassFigures(classCode).flagIndex;
    if (flag < 0) return -1;
    // Only the low byte is kept, so 256 is stored as 0 and 257 as 1.
    setting.bSubEnable[flag].store(static_cast<uint8_t>(value & 0xFF), std::memory_order_relaxed);
    return 0;
}

// The value is stored unchecked and read by the next draw. A bad index gives -1 here and in
// SetShapeLineWidth, but 1 in Enable, EnableEx and Reset.
int CKXDataUnit::SetShapeLineType(int index, int value) {
    if (!validIndex(index)) return -1;
    typeSettings_[index].nLineType.store(value, std::memory_order_relaxed);
    return 0;
}

int CKXDataUnit::SetShapeLineWidth(int index, int value) {
    if (!validIndex(index)) return -1;
    typeSettings_[index].nLineWidth.store(value, std::memory_order_relaxed);
    return 0;
}

// Empties the store of one type and leaves its settings alone. A valid index that has no store
// changes nothing and still returns 0.
int CKXDataUnit::Reset(int index) {
    if (!validIndex(index)) return 1;
    if (index == kTypeIndexIntl) objects_.clearAllMapListKXIfAttri();
    if (index == kTypeIndexMotion) motion_.clearListKXMotionFull();
    return 0;
}

// Empties both stores whatever is enabled; settings, shapes, tracks and the drawer stay.
void CKXDataUnit::Clean() {
    objects_.clearAllMapListKXIfAttri();
    motion_.clearListKXMotionFull();
}

// The targets are gathered afresh for each command and lead to this unit's own members, so they
// must not outlive the call. The unit names itself as the recording target because recordFrame and
// releaseFrame are its own.
int CKXDataUnit::Ioctl(int command, void* data, int length) {
    PortIoctlTargets targets{options_, tracking_, hits_, objects_};
    targets.recording = this;
    targets.shapes = &shapes_;
    targets.tracks = &tracks_;
    return runPortIoctl(targets, command, data, length);
}

// Takes a time and ignores it: frames are chosen by the PTS and frame number given to each draw.
int CKXDataUnit::SetTime(int64_t, int) { return 0; }
