#include "operator_overlay.h"

#include "kestrix.h"
#include "kx_scene.h"

#include <cstdio>
#include <vector>

namespace {

namespace L = kxscene::layout;

constexpr uint32_t kZoneId = 1, kWireId = 2, kNameId = 3, kClockId = 4;
// 2027-03-14 08:30:00 UTC: when the scene's first frame was "filmed".
constexpr int64_t kSceneStartSeconds = 1805013000;

// 0xRRGGBB as the records' colours are laid out: byte 0 red.
constexpr uint32_t rgb(uint32_t value) {
    return (value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16;
}

// A counting shape flashes in `flash` for a moment when its count changes.
KX_SHAPE shape(uint32_t id, uint16_t kind, uint16_t flags, uint32_t colour, uint32_t flash,
               uint32_t firstPoint, uint32_t pointCount, const char* label) {
    KX_SHAPE s{};
    s.id = id;
    s.kind = kind;
    s.flags = flags;
    s.color = colour;
    s.flashColor = flash;
    s.lineWidth = 2;
    s.firstPoint = firstPoint;
    s.pointCount = pointCount;
    s.label = label;
    return s;
}

bool sent(int status, const char* what) {
    if (status == 0) return true;
    std::fprintf(stderr, "kxdemo: the port refused the %s (%d)\n", what, status);
    return false;
}

}  // namespace

bool sendOperatorOverlay(int port) {
    // The stop's stretch of the far pavement, a little wider where it is nearer; the line across
    // both lanes in front of the shop. Walked top to bottom, the line's "in" side
    // is to the right of the picture: vehicles going right cross it "in".
    const std::vector<KX_POINT_F> points = {
        {600, L::kFarPavementTop + 60}, {3400, L::kFarPavementTop + 60},
        {3600, L::kRoadTop - 20},       {400, L::kRoadTop - 20},
        {6900, L::kRoadTop + 40},       {6900, L::kRoadBottom - 40},
        {0, 0},                         {0, 0}};
    std::vector<KX_SHAPE> shapes;
    KX_SHAPE zone = shape(kZoneId, KX_SHAPE_ZONE, KX_SHAPE_FILL | KX_SHAPE_COUNT, rgb(0x50E070),
                          rgb(0xD0FFD0), 0, 4, "At the stop");
    zone.fillColor = rgb(0x50E070);
    zone.fillAlpha = 56;
    zone.countClasses = KX_REPORT_BODY;
    shapes.push_back(zone);
    KX_SHAPE wire = shape(kWireId, KX_SHAPE_LINE, KX_SHAPE_DIRECTION | KX_SHAPE_COUNT,
                          rgb(0xFFD800), rgb(0xFF5A1E), 4, 2, "Line A");
    wire.lineWidth = 3;
    wire.countClasses = KX_REPORT_TRAFFIC;
    shapes.push_back(wire);
    KX_SHAPE name = shape(kNameId, KX_SHAPE_TEXT, 0, rgb(0xFFFFFF), 0, 6, 1,
                          "CAM 3  High Street");
    name.anchor = KX_ANCHOR_TOP_LEFT;
    shapes.push_back(name);
    KX_SHAPE clock = shape(kClockId, KX_SHAPE_TEXT, KX_SHAPE_CLOCK | KX_SHAPE_UTC, rgb(0xFFFFFF),
                           0, 7, 1, "%Y-%m-%d %H:%M:%S");
    clock.anchor = KX_ANCHOR_TOP_RIGHT;
    shapes.push_back(clock);

    KX_SHAPES set{};
    set.size = sizeof set;
    set.shapeSize = sizeof(KX_SHAPE);
    set.shapeCount = static_cast<uint32_t>(shapes.size());
    set.pointCount = static_cast<uint32_t>(points.size());
    set.shapes = shapes.data();
    set.points = points.data();
    KX_TRACKS tracks{sizeof tracks, KX_TRACKS_ON, 0, 3};
    return sent(KX_Ioctl(port, KX_IOCTL_SET_SHAPES, &set, sizeof set), "shapes") &&
           sent(KX_Ioctl(port, KX_IOCTL_SET_TRACKS, &tracks, sizeof tracks), "tracks");
}

void sendFrameTime(int port, uint32_t frame, int fps) {
    KX_FRAME_TIME time{};
    time.size = sizeof time;
    time.unixMicroseconds =
        kSceneStartSeconds * 1000000 + int64_t{frame} * 1000000 / (fps > 0 ? fps : 25);
    KX_Ioctl(port, KX_IOCTL_SET_FRAME_TIME, &time, sizeof time);
}
