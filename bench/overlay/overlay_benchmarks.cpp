// The rows of the overlay table. Every GL row ends its timed work with glFinish, and is timed by
// the wall clock: llvmpipe rasterises on threads of its own. CPU times are counters beside it.
#include "bench_world.h"
#include "bench_ports.h"
#include "changing_labels.h"
#include "cpu_clock.h"
#include "list_only_drawer.h"
#include "literal_text_drawer.h"
#include "parallel_ports.h"
#include "wall_tiles.h"

#include "text/font_sets.h"
#include "text/text_lock.h"
#include "registry/kx_data.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kGlRepetitions = 20;
constexpr int kInputRepetitions = 12;

// Timed by CpuMeter, which hands each iteration's wall time to Google Benchmark.
void glRow(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(kGlRepetitions)->MinTime(0.2);
}

void multiples(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(4)->Arg(16); }

// The timed work between start() and stop(), three ways: its wall time (the row's time), the
// calling thread's CPU seconds and the whole process's, per iteration, as the counters
// caller_cpu and process_cpu. The process clock sums every thread: with the thousand and more
// threads earlier rows leave (llvmpipe's among them), one read takes tens of microseconds, so its
// reads stay outside the other two brackets.
class CpuMeter {
public:
    void start() {
        process_ = processCpuSeconds();
        thread_ = threadCpuSeconds();
        wall_ = std::chrono::steady_clock::now();
    }
    void stop(benchmark::State& state) {
        const auto wallEnd = std::chrono::steady_clock::now();
        threadSum_ += threadCpuSeconds() - thread_;
        processSum_ += processCpuSeconds() - process_;
        state.SetIterationTime(std::chrono::duration<double>(wallEnd - wall_).count());
    }
    void report(benchmark::State& state) const {
        state.counters["caller_cpu"] = benchmark::Counter(threadSum_, benchmark::Counter::kAvgIterations);
        state.counters["process_cpu"] =
            benchmark::Counter(processSum_, benchmark::Counter::kAvgIterations);
    }

private:
    double thread_ = 0, process_ = 0, threadSum_ = 0, processSum_ = 0;
    std::chrono::steady_clock::time_point wall_;
};

bool worldReady(benchmark::State& state) {
    if (benchWorld().ok()) return true;
    state.SkipWithError(benchWorld().error().c_str());
    return false;
}

void Frame(benchmark::State& state) {
    if (!worldReady(state)) return;
    BenchWorld& world = benchWorld();
    const OverlayPort& port = world.port(static_cast<int>(state.range(0)));
    port.draw(world.window());  // fonts of this scene built
    glFinish();
    CpuMeter cpu;
    // llvmpipe bins during the draw calls and rasterises when glFinish flushes: the two parts.
    double drawing = 0, finishing = 0;
    for (auto _ : state) {
        cpu.start();
        const auto start = std::chrono::steady_clock::now();
        port.draw(world.window());
        const auto drawn = std::chrono::steady_clock::now();
        glFinish();
        const auto finished = std::chrono::steady_clock::now();
        cpu.stop(state);
        drawing += std::chrono::duration<double>(drawn - start).count();
        finishing += std::chrono::duration<double>(finished - drawn).count();
    }
    cpu.report(state);
    state.counters["draw_wall"] = benchmark::Counter(drawing, benchmark::Counter::kAvgIterations);
    state.counters["finish_wall"] =
        benchmark::Counter(finishing, benchmark::Counter::kAvgIterations);
}
BENCHMARK(Frame)->Apply(multiples)->Apply(glRow);

// Row 1's draw with the submission left out: what recording the frame costs the caller.
void FrameListBuild(benchmark::State& state) {
    if (!worldReady(state)) return;
    BenchWorld& world = benchWorld();
    const ListOnlyPort listOnly(world.port(1));
    if (!listOnly.ok()) {
        state.SkipWithError("the frame port is not open");
        return;
    }
    listOnly.draw(world.window());  // the list's storage grown
    CpuMeter cpu;
    for (auto _ : state) {
        cpu.start();
        listOnly.draw(world.window());
        cpu.stop(state);
    }
    cpu.report(state);
    state.counters["glyph_quads"] = static_cast<double>(listOnly.drawer().recorded().glyphCount());
}
BENCHMARK(FrameListBuild)->Apply(glRow);

// Row 1's frame recorded for a host that draws it itself (KX_IOCTL_RECORD_FRAME), with no
// context: the list of row 1 List build, turned into the view's triangles, its pages checked.
void FrameRecord(benchmark::State& state) {
    if (!worldReady(state)) return;
    BenchWorld& world = benchWorld();
    const OverlayPort& port = world.port(1);
    KX_RECORD_FRAME request{};
    request.size = sizeof request;
    request.frameNo = port.frameNo();
    request.pts = port.pts();
    request.areaWidth = world.window().width();
    request.areaHeight = world.window().height();
    // The view's storage grown and the pages copied once, as a host's first frame does.
    if (KX_Ioctl(port.port(), KX_IOCTL_RECORD_FRAME, &request, sizeof request) != 0) {
        state.SkipWithError("the frame is not recorded");
        return;
    }
    CpuMeter cpu;
    for (auto _ : state) {
        cpu.start();
        KX_Ioctl(port.port(), KX_IOCTL_RECORD_FRAME, &request, sizeof request);
        cpu.stop(state);
    }
    cpu.report(state);
    state.counters["vertices"] = request.view != nullptr ? request.view->vertexCount : 0;
    KX_RELEASE_FRAME release{sizeof release, 0};
    KX_Ioctl(port.port(), KX_IOCTL_RELEASE_FRAME, &release, sizeof release);
}
BENCHMARK(FrameRecord)->Apply(glRow);

void FrameFloor(benchmark::State& state) {
    if (!worldReady(state)) return;
    const GlFloor& floor = benchWorld().floor();
    CpuMeter cpu;
    for (auto _ : state) {
        cpu.start();
        floor.draw();
        glFinish();
        cpu.stop(state);
    }
    cpu.report(state);
}
BENCHMARK(FrameFloor)->Apply(glRow);

void FrameNewFloor(benchmark::State& state) {
    if (!worldReady(state)) return;
    const DrawListFloor& floor = benchWorld().listFloor();
    CpuMeter cpu;
    for (auto _ : state) {
        cpu.start();
        floor.draw();
        glFinish();
        cpu.stop(state);
    }
    cpu.report(state);
}
BENCHMARK(FrameNewFloor)->Apply(glRow);

void FrameLiteralText(benchmark::State& state) {
    if (!worldReady(state)) return;
    BenchWorld& world = benchWorld();
    const LiteralTextPort literal(world.port(1).port());
    if (!literal.ok()) {
        state.SkipWithError("the frame port is not open");
        return;
    }
    for (auto _ : state) {
        world.port(1).draw(world.window());
        glFinish();
    }
}
BENCHMARK(FrameLiteralText)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void CairoPeer(benchmark::State& state) {
    if (!worldReady(state)) return;
    const ::CairoPeer& peer = benchWorld().peer();
    CpuMeter cpu;
    for (auto _ : state) {
        cpu.start();
        peer.draw();
        cpu.stop(state);
    }
    cpu.report(state);
}
BENCHMARK(CairoPeer)->Apply(glRow);

void Input(benchmark::State& state) {
    InputRig& rig = inputRig(static_cast<int>(state.range(0)));
    if (!rig.port.ok()) {
        state.SkipWithError("KX_Open refused the input port");
        return;
    }
    for (auto _ : state) rig.port.inputNext();
}
BENCHMARK(Input)->Apply(multiples)->UseRealTime()->Unit(benchmark::kMicrosecond)
    ->Repetitions(kInputRepetitions)->MinTime(0.1);

void InputFloor(benchmark::State& state) {
    InputRig& rig = inputRig(static_cast<int>(state.range(0)));
    for (auto _ : state) rig.floor.inputNext();
}
BENCHMARK(InputFloor)->Apply(multiples)->UseRealTime()->Unit(benchmark::kMicrosecond)
    ->Repetitions(kInputRepetitions)->MinTime(0.1);

constexpr int kParallelPorts = 4;

// Made once: every context holds fonts in the library's cache, which more contexts would crowd.
ParallelPorts& parallelPorts() {
    static ParallelPorts ports(kParallelPorts, benchWorld().scene(1), benchWorld().drawList(),
                               benchports::kParallel);
    static const bool warm = [] {
        ports.drawRound(ports.count());  // fonts of every context built
        return true;
    }();
    (void)warm;
    return ports;
}

// Ports of their own for the rows whose labels change every frame.
ParallelPorts& changingPorts() {
    static ParallelPorts ports(kParallelPorts, benchWorld().scene(1), benchWorld().drawList(),
                               benchports::kChanging, ParallelPorts::Kind::Changing);
    static const bool warm = [] {
        ports.drawRound(ports.count(), ParallelPorts::Work::Feed, 0);
        ports.drawRound(ports.count());
        return true;
    }();
    (void)warm;
    return ports;
}

// Ports of their own whose drawers record the frame and submit nothing.
ParallelPorts& listOnlyPorts() {
    static ParallelPorts ports(kParallelPorts, benchWorld().scene(1), benchWorld().drawList(),
                               benchports::kListThreads, ParallelPorts::Kind::ListOnly);
    static const bool warm = [] {
        ports.drawRound(ports.count());
        return true;
    }();
    (void)warm;
    return ports;
}

// Nanoseconds threads have waited for the process-wide locks: the text lock, the font sets'
// and the registry's.
uint64_t processLockWaits() {
    return textLock().waitedNanoseconds() + fontSets().waitedNanoseconds() +
           CKXData::instance()->lockWaitNanoseconds();
}

// The same threads and contexts for one port alone and for all of them at once. lock_wait is the
// waiting of all drawing threads summed, per round; drawing_cpu their own CPU time summed.
void drawInThreads(benchmark::State& state, ParallelPorts& ports, ParallelPorts::Work work,
                   int active, int changedLabels = -1) {
    if (!ports.ok()) {
        state.SkipWithError(ports.error().c_str());
        return;
    }
    uint64_t waited = 0;
    const double drawingBefore = ports.drawingCpuSeconds();
    CpuMeter cpu;
    for (auto _ : state) {
        if (changedLabels >= 0) {
            state.PauseTiming();
            ports.drawRound(active, ParallelPorts::Work::Feed, changedLabels);
            state.ResumeTiming();
        }
        const uint64_t before = processLockWaits();
        cpu.start();
        ports.drawRound(active, work);
        cpu.stop(state);
        waited += processLockWaits() - before;
    }
    cpu.report(state);
    state.counters["lock_wait"] =
        benchmark::Counter(static_cast<double>(waited) * 1e-9, benchmark::Counter::kAvgIterations);
    state.counters["drawing_cpu"] = benchmark::Counter(ports.drawingCpuSeconds() - drawingBefore,
                                                       benchmark::Counter::kAvgIterations);
}

void PortsInThreads(benchmark::State& state) {
    if (worldReady(state)) drawInThreads(state, parallelPorts(), ParallelPorts::Work::Port,
                                           static_cast<int>(state.range(0)));
}
BENCHMARK(PortsInThreads)->Arg(1)->Arg(kParallelPorts)->Apply(glRow);

// The draw-list floor in the same threads and contexts: the GL work alone, no library code.
void FloorsInThreads(benchmark::State& state) {
    if (worldReady(state)) drawInThreads(state, parallelPorts(), ParallelPorts::Work::Floor,
                                           static_cast<int>(state.range(0)));
}
BENCHMARK(FloorsInThreads)->Arg(1)->Arg(kParallelPorts)->Apply(glRow);

// Four ports at once, each reporting a new frame before every round (untimed) with the given
// percentage of the frame's texts changed: labels the ports have never laid out.
void PortsChangingLabels(benchmark::State& state) {
    if (!worldReady(state)) return;
    const int labels = static_cast<int>(state.range(0) * kHeavyTexts / 100 + 1);
    state.counters["labels_changed"] = labels;
    drawInThreads(state, changingPorts(), ParallelPorts::Work::Port, kParallelPorts, labels);
}
BENCHMARK(PortsChangingLabels)->Arg(8)->Arg(34)->Apply(glRow);

// The list build of row 1 in one thread alone and in four at once, each its own port and context.
void ListBuildInThreads(benchmark::State& state) {
    if (worldReady(state)) drawInThreads(state, listOnlyPorts(), ParallelPorts::Work::Port,
                                           static_cast<int>(state.range(0)));
}
BENCHMARK(ListBuildInThreads)->Arg(1)->Arg(kParallelPorts)->Apply(glRow);

// The heavy picture as a wall of sixteen cameras (bench/overlay/wall_tiles.h), drawn by one render
// thread or by four; against row 6 One port, the whole picture on one port from one thread.
// Made once per thread count, each with ports of its own, and warmed as parallelPorts() is.
WallTiles& wallTiles(int threads) {
    const auto make = [](int count, int firstPort) {
        auto wall = std::make_unique<WallTiles>(benchWorld().scene(1), count, firstPort);
        if (wall->ok()) wall->drawRound();  // fonts of every context built
        return wall;
    };
    if (threads == 1) {
        static const std::unique_ptr<WallTiles> one = make(1, benchports::kWallOne);
        return *one;
    }
    static const std::unique_ptr<WallTiles> four = make(4, benchports::kWallFour);
    return *four;
}

void drawWall(benchmark::State& state, int threads, WallTiles::Work work) {
    if (!worldReady(state)) return;
    WallTiles& wall = wallTiles(threads);
    if (!wall.ok()) {
        state.SkipWithError(wall.error().c_str());
        return;
    }
    CpuMeter cpu;
    for (auto _ : state) {
        cpu.start();
        wall.drawRound(work);
        cpu.stop(state);
    }
    cpu.report(state);
}

void WallInThreads(benchmark::State& state) {
    drawWall(state, static_cast<int>(state.range(0)), WallTiles::Work::Port);
}
BENCHMARK(WallInThreads)->Arg(1)->Arg(4)->Apply(glRow);

// The one-thread wall's windows and contexts, each drawing its tile's own draw list as row 2 New
// floor draws it: the wall's GL and window-system work without the library.
void WallFloor(benchmark::State& state) { drawWall(state, 1, WallTiles::Work::Floor); }
BENCHMARK(WallFloor)->Apply(glRow);

}  // namespace
