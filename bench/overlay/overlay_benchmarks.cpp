// The rows of the overlay table. Every GL row ends its timed work with glFinish, and is timed by
// the wall clock: llvmpipe rasterises on threads of its own.
#include "bench_world.h"
#include "parallel_ports.h"

#include "drawer/text_font_factory.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

namespace {

constexpr int kGlRepetitions = 20;
constexpr int kInputRepetitions = 12;

void glRow(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kGlRepetitions)->MinTime(0.2);
}

void multiples(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(4)->Arg(16); }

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
    for (auto _ : state) {
        port.draw(world.window());
        glFinish();
    }
}
BENCHMARK(Frame)->Apply(multiples)->Apply(glRow);

void FrameFloor(benchmark::State& state) {
    if (!worldReady(state)) return;
    const GlFloor& floor = benchWorld().floor();
    for (auto _ : state) {
        floor.draw();
        glFinish();
    }
}
BENCHMARK(FrameFloor)->Apply(glRow);

void FrameLiteralText(benchmark::State& state) {
    if (!worldReady(state)) return;
    BenchWorld& world = benchWorld();
    setTextFontPerCall(true);
    for (auto _ : state) {
        world.port(1).draw(world.window());
        glFinish();
    }
    setTextFontPerCall(false);
}
BENCHMARK(FrameLiteralText)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void CairoPeer(benchmark::State& state) {
    if (!worldReady(state)) return;
    const ::CairoPeer& peer = benchWorld().peer();
    for (auto _ : state) peer.draw();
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
    static ParallelPorts ports(kParallelPorts, benchWorld().scene(1));
    static const bool warm = [] {
        ports.drawRound(ports.count());  // fonts of every context built
        return true;
    }();
    (void)warm;
    return ports;
}

// The same threads and contexts for one port alone and for all of them at once.
void PortsInThreads(benchmark::State& state) {
    if (!worldReady(state)) return;
    ParallelPorts& ports = parallelPorts();
    if (!ports.ok()) {
        state.SkipWithError(ports.error().c_str());
        return;
    }
    const int active = static_cast<int>(state.range(0));
    for (auto _ : state) ports.drawRound(active);
}
BENCHMARK(PortsInThreads)->Arg(1)->Arg(kParallelPorts)->Apply(glRow);

}  // namespace
