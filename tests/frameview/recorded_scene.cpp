/*
 * Fills open ports with one of two fixed scenes, sets drawing options on them, and records, copies
 * and compares their frames. A test feeds a port first, sets its options next and then calls
 * recordFrame with the frame number and time that belong to the scene. The Record it gets back
 * only points to the view, so contents needed later are taken with copyView and checked with
 * sameContents. The state lives in the port: nothing here changes from one call to the next.
 */
#include "recorded_scene.h"

#include "kx_scene.h"

#include <cstring>

namespace recorded {

namespace {

// Shared by feedDemoStreet and demoPts, which each build their own Scene: the time asked for
// belongs to the street fed only while both use the same seed.
constexpr uint32_t kDemoSeed = 109;

}  // namespace

// Objects and motion go in under one frame number, scene.frameNo, which is also the one to draw or
// record at.
void feedHeavyScene(int port, const HeavyScene& scene) {
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
    KX_InputCommonData(port, KX_DATATYPE_INTL, scene.objects.data(), scene.objectBufferLength(),
                       static_cast<int>(scene.frameNo));
    KX_InputCommonData(port, KX_DATATYPE_MOTION, &scene.motion, sizeof scene.motion,
                       static_cast<int>(scene.frameNo));
}

void feedDemoStreet(int port) {
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
    const kxscene::Scene scene(kDemoSeed);
    // The bound is inclusive: with kDemoFrame 4, five frames go in, 0 to 4, and the last is the
    // one drawn.
    for (uint32_t frame = 0; frame <= kDemoFrame; ++frame) {
        const kxscene::FrameMetadata m = scene.analyse(frame);
        KX_InputCommonData(port, KX_DATATYPE_INTL, m.objectBuffer(), m.objectBufferLength(),
                           static_cast<int>(frame));
        KX_InputCommonData(port, KX_DATATYPE_MOTION, m.motionBuffer(), m.motionBufferLength(),
                           static_cast<int>(frame));
    }
}

void setShapesAndTracks(int port) {
    static const KX_POINT_F points[] = {{600, 600},   {3000, 900},  {2600, 3000}, {900, 2600},
                                        {500, 5000},  {7600, 5400}, {4200, 7000}, {6400, 7600},
                                        {6000, 1500}, {1500, 7000}, {1800, 7300}, {2100, 7000},
                                        {300, 300}};
    KX_SHAPE shapes[7] = {};
    // Sets what all shapes have in common, with ids from 1. Label, line width, radius and anchor
    // stay zero from the array's initialiser unless set after the call.
    const auto shape = [&](int i, uint16_t kind, uint16_t flags, uint32_t first, uint32_t count) {
        shapes[i].id = static_cast<uint32_t>(i + 1);
        shapes[i].kind = kind;
        shapes[i].flags = flags;
        shapes[i].color = 0x30C0F0;
        shapes[i].fillColor = 0xF04080;
        shapes[i].flashColor = 0xFFFFFF;
        shapes[i].fillAlpha = 96;
        shapes[i].firstPoint = first;
        shapes[i].pointCount = count;
    };
    shape(0, KX_SHAPE_ZONE, KX_SHAPE_FILL | KX_SHAPE_COUNT, 0, 4);
    shapes[0].label = "Zone A";
    shape(1, KX_SHAPE_LINE, KX_SHAPE_DIRECTION | KX_SHAPE_COUNT, 4, 2);
    shapes[1].label = "Line";
    shape(2, KX_SHAPE_ARROW, KX_SHAPE_OVER_OBJECTS, 6, 2);
    shapes[2].lineWidth = 4;
    shape(3, KX_SHAPE_CIRCLE, KX_SHAPE_FILL, 8, 1);
    shapes[3].radius = 700;
    shape(4, KX_SHAPE_DOTS, 0, 9, 3);
    shape(5, KX_SHAPE_TEXT, 0, 12, 1);
    shapes[5].label = "Camera 7";
    shape(6, KX_SHAPE_TEXT, 0, 12, 1);
    shapes[6].anchor = KX_ANCHOR_BOTTOM_RIGHT;
    shapes[6].label = "Entrance";
    KX_SHAPES set{};
    set.size = sizeof set;
    set.shapeSize = sizeof(KX_SHAPE);
    // Must match the length of the shapes array and the number of shape() calls; the point count
    // below follows its table by itself.
    set.shapeCount = 7;
    set.pointCount = sizeof points / sizeof points[0];
    set.shapes = shapes;
    set.points = points;
    KX_Ioctl(port, KX_IOCTL_SET_SHAPES, &set, sizeof set);
    KX_TRACKS tracks{sizeof(KX_TRACKS), KX_TRACKS_ON, 0, 3};
    KX_Ioctl(port, KX_IOCTL_SET_TRACKS, &tracks, sizeof tracks);
}

uint32_t demoPts() { return kxscene::Scene(kDemoSeed).displayPts(kDemoFrame); }

Record recordFrame(int port, int width, int height, uint32_t frameNo, uint32_t pts,
                   const Rect& rect) {
    KX_RECORD_FRAME request{};
    request.size = sizeof request;
    request.frameNo = frameNo;
    request.pts = pts;
    request.areaWidth = width;
    request.areaHeight = height;
    request.videoFlags = rect.flags;
    request.videoX = rect.x;
    request.videoY = rect.y;
    request.videoWidth = rect.width;
    request.videoHeight = rect.height;
    Record record;
    record.status = KX_Ioctl(port, KX_IOCTL_RECORD_FRAME, &request, sizeof request);
    // Copied whatever the status is, and null unless the call filled it in, as the request starts
    // zeroed. Callers check the status before using the view.
    record.view = request.view;
    return record;
}

int releaseFrame(int port) {
    KX_RELEASE_FRAME request{sizeof(KX_RELEASE_FRAME), 0};
    return KX_Ioctl(port, KX_IOCTL_RELEASE_FRAME, &request, sizeof request);
}

// Copies the arrays themselves, so the result outlives the view. An empty view with null arrays
// gives empty vectors.
ViewCopy copyView(const KX_FRAME_VIEW& view) {
    ViewCopy copy;
    copy.sequence = view.sequence;
    copy.vertices.assign(view.vertices, view.vertices + view.vertexCount);
    copy.indices.assign(view.indices, view.indices + view.indexCount);
    copy.commands.assign(view.commands, view.commands + view.commandCount);
    for (uint32_t i = 0; i < view.pageCount; ++i) {
        const KX_FRAME_PAGE& page = view.pages[i];
        // The product starts as size_t, so a large page is not multiplied in 32 bits.
        const size_t bytes = size_t{page.width} * page.height * page.channels;
        // The copied record still carries the view's own pixels pointer; the copy's bytes are in
        // the vector beside it.
        copy.pages.push_back({page, std::vector<uint8_t>(page.pixels, page.pixels + bytes)});
    }
    return copy;
}

namespace {

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // The test for empty keeps memcmp away from the null pointer an empty vector may give.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

// The sequence is not compared, so two records of the same frame can be equal; callers check it
// separately.
bool sameContents(const ViewCopy& a, const ViewCopy& b) {
    if (!sameBytes(a.vertices, b.vertices) || !sameBytes(a.indices, b.indices) ||
        !sameBytes(a.commands, b.commands) || a.pages.size() != b.pages.size())
        return false;
    for (size_t i = 0; i < a.pages.size(); ++i) {
        const KX_FRAME_PAGE &p = a.pages[i].record, &q = b.pages[i].record;
        // Compared field by field, since the record's pixels pointer may differ between pages with
        // the same contents.
        if (p.id != q.id || p.generation != q.generation || p.width != q.width ||
            p.height != q.height || p.channels != q.channels || a.pages[i].pixels != b.pages[i].pixels)
            return false;
    }
    return true;
}

}  // namespace recorded
