// Row 7: the heavy frame with KX_TRACK_INTERPOLATE. Row 1's scene is reported twice, 40 ticks
// apart, every box 40 units further right in the later report, and drawn at a PTS between the two,
// so that every object is interpolated; the same port with the option off gives the ratio.
#include "bench_world.h"
#include "bench_ports.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <memory>

namespace {

constexpr int kTrackingPortBase = benchports::kTracking;
constexpr uint32_t kBefore = 15, kAfter = 25;  // ticks of the reports from the drawn PTS
constexpr int kShift = 40;

// One report of the scene, the boxes shifted and the stamp moved; the envelopes point into it.
struct Report {
    std::vector<RV_KX_INTL_OBJECT> objects;
    std::vector<RV_KX_OBJECT_FACE> faces;
    std::vector<RV_KX_OBJECT_TRAFFIC> vehicles;
    std::vector<RV_KX_OBJECT_BODY> bodies;

    Report(const HeavyScene& scene, uint32_t pts, int shift)
        : objects(scene.objects), faces(scene.faces), vehicles(scene.vehicles),
          bodies(scene.bodies) {
        for (auto& f : faces) f.nCenterX = static_cast<int16_t>(f.nCenterX + shift);
        for (auto& v : vehicles) v.nCenterX = static_cast<int16_t>(v.nCenterX + shift);
        for (auto& b : bodies) b.nCenterX = static_cast<int16_t>(b.nCenterX + shift);
        size_t face = 0, vehicle = 0, body = 0;
        for (RV_KX_INTL_OBJECT& e : objects) {
            e.nPTS = pts;
            if (e.byClassID == INTL_CLASS_FACE) e.pObject = &faces[face++];
            if (e.byClassID == INTL_CLASS_TRAFFIC) e.pObject = &vehicles[vehicle++];
            if (e.byClassID == INTL_CLASS_BODY) e.pObject = &bodies[body++];
        }
    }
};

class TrackingPort {
public:
    TrackingPort(int port, const HeavyScene& scene, bool interpolate)
        : port_(port), frameNo_(scene.frameNo), pts_(scene.pts), open_(KX_Open(port) == 1) {
        if (!open_) return;
        KX_SetEnable(port, KX_DATATYPE_INTL, 1);
        KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
        KX_TRACKING tracking = {sizeof tracking, interpolate ? KX_TRACK_INTERPOLATE : 0, 0};
        KX_Ioctl(port, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking);
        const Report earlier(scene, scene.pts - kBefore, 0);
        const Report later(scene, scene.pts + kAfter, kShift);
        for (const Report* r : {&earlier, &later})
            KX_InputCommonData(port, KX_DATATYPE_INTL, r->objects.data(),
                               static_cast<int>(r->objects.size() * sizeof(RV_KX_INTL_OBJECT)),
                               static_cast<int>(scene.frameNo));
        KX_InputCommonData(port, KX_DATATYPE_MOTION, &scene.motion, sizeof scene.motion,
                           static_cast<int>(scene.frameNo));
    }
    ~TrackingPort() {
        if (open_) KX_Close(port_);
    }
    TrackingPort(const TrackingPort&) = delete;
    TrackingPort& operator=(const TrackingPort&) = delete;

    bool ok() const { return open_; }
    void draw(const GlWindow& window) const {
        KX_Draw_PTS(port_, window.display(), window.handle(), pts_, frameNo_);
    }

private:
    int port_;
    uint32_t frameNo_;
    uint32_t pts_;
    bool open_;
};

const TrackingPort& trackingPort(bool interpolate) {
    static std::unique_ptr<TrackingPort> ports[2];
    auto& port = ports[interpolate ? 1 : 0];
    if (!port)
        port = std::make_unique<TrackingPort>(kTrackingPortBase + (interpolate ? 1 : 0),
                                              benchWorld().scene(1), interpolate);
    return *port;
}

// Range 0: option off, 1: on.
void FrameInterpolated(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    if (!world.ok()) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    const TrackingPort& port = trackingPort(state.range(0) != 0);
    if (!port.ok()) {
        state.SkipWithError("KX_Open refused the tracking port");
        return;
    }
    port.draw(world.window());  // fonts of this scene built
    glFinish();
    for (auto _ : state) {
        port.draw(world.window());
        glFinish();
    }
}
BENCHMARK(FrameInterpolated)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Repetitions(20)->MinTime(0.2);

}  // namespace
