#include "recorded_scene.h"

#include "kx_scene.h"

#include <cstring>

namespace recorded {

namespace {

constexpr uint32_t kDemoSeed = 109;

}  // namespace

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
    for (uint32_t frame = 0; frame <= kDemoFrame; ++frame) {
        const kxscene::FrameMetadata m = scene.analyse(frame);
        KX_InputCommonData(port, KX_DATATYPE_INTL, m.objectBuffer(), m.objectBufferLength(),
                           static_cast<int>(frame));
        KX_InputCommonData(port, KX_DATATYPE_MOTION, m.motionBuffer(), m.motionBufferLength(),
                           static_cast<int>(frame));
    }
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
    record.view = request.view;
    return record;
}

int releaseFrame(int port) {
    KX_RELEASE_FRAME request{sizeof(KX_RELEASE_FRAME), 0};
    return KX_Ioctl(port, KX_IOCTL_RELEASE_FRAME, &request, sizeof request);
}

ViewCopy copyView(const KX_FRAME_VIEW& view) {
    ViewCopy copy;
    copy.sequence = view.sequence;
    copy.vertices.assign(view.vertices, view.vertices + view.vertexCount);
    copy.indices.assign(view.indices, view.indices + view.indexCount);
    copy.commands.assign(view.commands, view.commands + view.commandCount);
    for (uint32_t i = 0; i < view.pageCount; ++i) {
        const KX_FRAME_PAGE& page = view.pages[i];
        const size_t bytes = size_t{page.width} * page.height * page.channels;
        copy.pages.push_back({page, std::vector<uint8_t>(page.pixels, page.pixels + bytes)});
    }
    return copy;
}

namespace {

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

bool sameContents(const ViewCopy& a, const ViewCopy& b) {
    if (!sameBytes(a.vertices, b.vertices) || !sameBytes(a.indices, b.indices) ||
        !sameBytes(a.commands, b.commands) || a.pages.size() != b.pages.size())
        return false;
    for (size_t i = 0; i < a.pages.size(); ++i) {
        const KX_FRAME_PAGE &p = a.pages[i].record, &q = b.pages[i].record;
        if (p.id != q.id || p.generation != q.generation || p.width != q.width ||
            p.height != q.height || p.channels != q.channels || a.pages[i].pixels != b.pages[i].pixels)
            return false;
    }
    return true;
}

}  // namespace recorded
