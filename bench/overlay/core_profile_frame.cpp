// Row 1 drawn by the programmable backend: the heavy frame into a GLX 3.3 core-profile context
// of the window's size, a window and context of its own. The world's context is current again
// after every repetition.
#include "core_profile_window.h"
#include "bench_ports.h"
#include "bench_world.h"

#include "kestrix.h"

#include <benchmark/benchmark.h>

// Kept for the process: its context holds the glyph textures and the backend's objects.
const CoreProfileWindow& coreProfileWindow() {
    // Built at the first call and not retried: after a failure each later call sees the same error
    // text.
    static const CoreProfileWindow window(kWindowWidth, kWindowHeight);
    return window;
}

namespace {

void drawInCoreProfile(benchmark::State& state, const OverlayPort& port) {
    BenchWorld& world = benchWorld();
    const CoreProfileWindow& core = coreProfileWindow();
    core.makeCurrent();
    port.draw(core.display(), core.window());  // glyph pages uploaded, program built
    // Ends the warm-up's work here, so that none of it runs into the first timed iteration.
    glFinish();
    for (auto _ : state) {
        port.draw(core.display(), core.window());
        // GL calls may return before the drawing is done; without this the loop would time little
        // more than their queueing.
        glFinish();
    }
    world.window().makeCurrent();
}

bool coreReady(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    const CoreProfileWindow& core = coreProfileWindow();
    if (world.ok() && core.ok()) return true;
    // When both have failed, the world's error is the one reported.
    state.SkipWithError(!world.ok() ? world.error().c_str() : core.error().c_str());
    return false;
}

void FrameCoreProfile(benchmark::State& state) {
    if (coreReady(state)) drawInCoreProfile(state, benchWorld().port(1));
}
// Wall time decides the iteration count, since the main thread's CPU time would miss drawing done
// by other threads while glFinish waits.
BENCHMARK(FrameCoreProfile)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->MinTime(0.2);

// The same with all four label style flags, on a port of its own: the GLSL backend draws each
// glyph with its outline in one quad, where fixed function draws two.
void FrameCoreProfileStyled(benchmark::State& state) {
    if (!coreReady(state)) return;
    // Static because the library calls this function again for each repetition, and the port
    // should be opened once. It comes after coreReady, so the world is known to be ok when its
    // scene is taken.
    static const OverlayPort port(benchports::kCoreStyles, benchWorld().scene(1));
    if (!port.ok()) {
        state.SkipWithError("KX_Open refused the core profile's label style port");
        return;
    }
    KX_LABEL_STYLE style = {};
    style.size = sizeof style;
    style.flags = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;
    style.plateAlpha = 160;
    // Set before the untimed frame in drawInCoreProfile, so the first styled draw stays out of the
    // timing. Later calls set the same values again.
    KX_Ioctl(port.port(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    drawInCoreProfile(state, port);
}
BENCHMARK(FrameCoreProfileStyled)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->MinTime(0.2);

}  // namespace
