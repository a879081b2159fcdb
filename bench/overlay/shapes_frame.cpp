// Rows 9: the heavy frame with 64 zones and 64 wires that count, their counts shown, and a track
// behind every object. Row 1's scene is reported 20 times, each report 24 units further
// right, so that every history is full and every track 19 segments long; the last report is row
// 1's frame, which is drawn. The zones stand in an 8 x 8 grid over the space, each filled at a
// quarter; the wires cross the walkers' way.
#include "shapes_frame.h"

#include "bench_world.h"
#include "draw_list_floor.h"
#include "list_only_drawer.h"
#include "same_primitives.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kShapesPort = 350;  // apart from every other row's (bench_ports.h)
constexpr int kReports = 20;
constexpr int kStep = 24;  // analysis units a report moves every object
constexpr uint32_t kPtsStep = 40;
constexpr int kGridSide = 8;

// One earlier report of the scene: `back` reports before the drawn one.
struct Report {
    std::vector<RV_KX_INTL_OBJECT> objects;
    std::vector<RV_KX_OBJECT_FACE> faces;
    std::vector<RV_KX_OBJECT_TRAFFIC> vehicles;
    std::vector<RV_KX_OBJECT_BODY> bodies;

    Report(const HeavyScene& scene, int back)
        : objects(scene.objects), faces(scene.faces), vehicles(scene.vehicles), bodies(scene.bodies) {
        const int shift = -kStep * back;
        for (auto& f : faces) f.nCenterX = static_cast<int16_t>(f.nCenterX + shift);
        for (auto& v : vehicles) v.nCenterX = static_cast<int16_t>(v.nCenterX + shift);
        for (auto& b : bodies) b.nCenterX = static_cast<int16_t>(b.nCenterX + shift);
        size_t face = 0, vehicle = 0, body = 0;
        for (RV_KX_INTL_OBJECT& e : objects) {
            e.nFrameNo = scene.frameNo - static_cast<uint32_t>(back);
            e.nPTS = scene.pts - kPtsStep * static_cast<uint32_t>(back);
            if (e.byClassID == INTL_CLASS_FACE) e.pObject = &faces[face++];
            if (e.byClassID == INTL_CLASS_TRAFFIC) e.pObject = &vehicles[vehicle++];
            if (e.byClassID == INTL_CLASS_BODY) e.pObject = &bodies[body++];
        }
    }
};

// 64 counting zones, filled, and 64 counting wires with direction marks, each showing its count.
struct BenchShapes {
    std::vector<KX_SHAPE> shapes;
    std::vector<KX_POINT_F> points;
    std::vector<std::string> labels;

    BenchShapes() {
        const float cell = float(KX_ANALYSIS_SPACE) / kGridSide;
        for (int row = 0; row < kGridSide; ++row)
            for (int col = 0; col < kGridSide; ++col) {
                const float x = col * cell, y = row * cell;
                const int n = row * kGridSide + col;
                add(uint32_t(n + 1), KX_SHAPE_ZONE, KX_SHAPE_COUNT | KX_SHAPE_FILL,
                    {{x + 40, y + 40}, {x + cell * 0.6f, y + 40}, {x + cell * 0.6f, y + cell * 0.6f},
                     {x + 40, y + cell * 0.6f}},
                    "");
                add(uint32_t(n + 101), KX_SHAPE_LINE, KX_SHAPE_COUNT | KX_SHAPE_DIRECTION,
                    {{x + cell * 0.8f, y + 60}, {x + cell * 0.8f, y + cell - 60}},
                    "");
            }
        for (size_t i = 0; i < shapes.size(); ++i)
            shapes[i].label = labels[i].empty() ? nullptr : labels[i].c_str();

    }
    void add(uint32_t id, uint16_t kind, uint16_t flags, std::vector<KX_POINT_F> at,
             const std::string& label) {
        KX_SHAPE shape{};
        shape.id = id;
        shape.kind = kind;
        shape.flags = flags;
        shape.color = kind == KX_SHAPE_ZONE ? 0x40C0FF : 0x4040FF;
        shape.fillColor = 0x40C0FF;
        shape.flashColor = 0xFFFFFF;
        shape.fillAlpha = 64;
        shape.firstPoint = static_cast<uint32_t>(points.size());
        shape.pointCount = static_cast<uint32_t>(at.size());
        points.insert(points.end(), at.begin(), at.end());
        shapes.push_back(shape);
        labels.push_back(label);
    }
};

// The port of row 1 with its histories filled in, the shapes set and tracks on.
class ShapesPort {
public:
    ShapesPort() : port_(kShapesPort, benchWorld().scene(1)) {
        if (!port_.ok()) return;
        const HeavyScene& scene = benchWorld().scene(1);
        KX_Reset(kShapesPort, KX_DATATYPE_INTL);
        for (int back = kReports - 1; back >= 0; --back) {
            const Report report(scene, back);
            KX_InputCommonData(kShapesPort, KX_DATATYPE_INTL, report.objects.data(),
                               static_cast<int>(report.objects.size() * sizeof(RV_KX_INTL_OBJECT)),
                               static_cast<int>(scene.frameNo) - back);
        }
        BenchShapes shapes;
        KX_SHAPES set{sizeof set, sizeof(KX_SHAPE), static_cast<uint32_t>(shapes.shapes.size()),
                      static_cast<uint32_t>(shapes.points.size()), shapes.shapes.data(),
                      shapes.points.data()};
        shapesSet_ = KX_Ioctl(kShapesPort, KX_IOCTL_SET_SHAPES, &set, sizeof set) == 0;
        KX_TRACKS tracks{sizeof tracks, KX_TRACKS_ON, 0, 0};
        tracksOn_ = KX_Ioctl(kShapesPort, KX_IOCTL_SET_TRACKS, &tracks, sizeof tracks) == 0;
    }
    bool ok() const { return port_.ok() && shapesSet_; }
    bool tracksOn() const { return tracksOn_; }
    const OverlayPort& port() const { return port_; }

private:
    OverlayPort port_;
    bool shapesSet_ = false;
    bool tracksOn_ = false;
};

const ShapesPort& theShapesPort() {
    static std::unique_ptr<ShapesPort> port = std::make_unique<ShapesPort>();
    return *port;
}

const ShapesPort* shapesPort(benchmark::State& state) {
    if (!benchWorld().ok()) {
        state.SkipWithError(benchWorld().error().c_str());
        return nullptr;
    }
    const ShapesPort* port = &theShapesPort();
    if (!port->ok()) {
        state.SkipWithError("the shapes port could not be set up");
        return nullptr;
    }
    return port;
}

// Row 9's draw list drawn by row 2 New floor's way: the least llvmpipe takes for its fills,
// blended lines, lines and glyphs.
const DrawListFloor& theShapesFloor() {
    static std::unique_ptr<DrawListFloor> floor;
    if (!floor) {
        GlWindow& window = benchWorld().window();
        window.makeCurrent();
        floor = std::make_unique<DrawListFloor>(recordDrawList(theShapesPort().port(), window));
    }
    return *floor;
}

void ShapesFrame(benchmark::State& state) {
    const ShapesPort* port = shapesPort(state);
    if (port == nullptr) return;
    GlWindow& window = benchWorld().window();
    port->port().draw(window);  // fonts and labels of this scene built
    glFinish();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        port->port().draw(window);
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["tracks_on"] = port->tracksOn() ? 1 : 0;
}
BENCHMARK(ShapesFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);

void ShapesFloor(benchmark::State& state) {
    if (shapesPort(state) == nullptr) return;
    const DrawListFloor& floor = theShapesFloor();
    if (!floor.ok()) {
        state.SkipWithError(floor.error().c_str());
        return;
    }
    floor.draw();
    glFinish();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        floor.draw();
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(ShapesFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);

// The same frame recorded into a list-only drawer: row 1 List build's measure with the shapes.
void ShapesListBuild(benchmark::State& state) {
    const ShapesPort* port = shapesPort(state);
    if (port == nullptr) return;
    const ListOnlyPort listOnly(port->port());
    if (!listOnly.ok()) {
        state.SkipWithError("the shapes port is not open");
        return;
    }
    GlWindow& window = benchWorld().window();
    listOnly.draw(window);  // the list's storage grown
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        listOnly.draw(window);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["lines"] = static_cast<double>(listOnly.drawer().recorded().lineCount());
    state.counters["glyph_quads"] = static_cast<double>(listOnly.drawer().recorded().glyphCount());
}
BENCHMARK(ShapesListBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);

}  // namespace

std::string shapesFloorCheck() {
    if (!benchWorld().ok() || !theShapesPort().ok() || !theShapesFloor().ok()) return "";
    GlWindow& window = benchWorld().window();
    window.makeCurrent();
    const PrimitiveComparison same = comparePrimitives(
        [&] { theShapesPort().port().draw(window); }, [&] { theShapesFloor().draw(); });
    char text[320];
    std::snprintf(text, sizeof text,
                  "The shapes floor sends OpenGL %s (%zu line segments, %zu triangles and glyph "
                  "triangles; feedback mode, any order).",
                  same.same ? "the same line segments, triangles and glyph quads as the shapes frame"
                            : ("NOT what the shapes frame sends: " + same.difference).c_str(),
                  same.lines, same.polygons);
    return text;
}
