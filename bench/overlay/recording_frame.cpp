// Row 8: the heavy frame with a session recording running (KX_IOCTL_START_RECORDING), against the
// same draw of the same port with the recording switched off in between (the library's own
// switch, reached from here); and the file's bytes per frame of row 1's scene, its input (objects
// and grid) and its draw, as a player records it.
#include "bench_world.h"

#include "kestrix.h"
#include "recording/recording_switch.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFramesMeasured = 25;

std::string recordingPath() {
    return "/tmp/kestrix-bench-recording-" + std::to_string(static_cast<long>(getpid())) + ".kxrec";
}

bool startRecording(int port, const std::string& path) {
    KX_RECORDING start{sizeof start, 0, 0, path.c_str()};
    return KX_Ioctl(port, KX_IOCTL_START_RECORDING, &start, sizeof start) == 0;
}

KX_RECORDING_STATUS stopRecording(int port) {
    KX_RECORDING_STATUS status{};
    status.size = sizeof status;
    KX_Ioctl(port, KX_IOCTL_STOP_RECORDING, &status, sizeof status);
    return status;
}

// What recording the scene's frames adds to the file, per frame: the header and end left out.
double fileBytesPerFrame(const OverlayPort& port, const HeavyScene& scene, GlWindow& window) {
    const std::string path = recordingPath() + ".frames";
    if (!startRecording(port.port(), path)) return 0;
    const uint64_t before = stopRecording(port.port()).bytes;
    startRecording(port.port(), path);
    for (int i = 0; i < kFramesMeasured; ++i) {
        // The same stamps again: stored entries stay as they are, the picture with them.
        KX_InputCommonData(port.port(), KX_DATATYPE_INTL, scene.objects.data(),
                           scene.objectBufferLength(), static_cast<int>(scene.frameNo));
        KX_InputCommonData(port.port(), KX_DATATYPE_MOTION, &scene.motion, sizeof scene.motion,
                           static_cast<int>(scene.frameNo));
        port.draw(window);
    }
    const KX_RECORDING_STATUS status = stopRecording(port.port());
    std::remove(path.c_str());
    return static_cast<double>(status.bytes - before) / kFramesMeasured;
}

// One recording runs for the whole row; each iteration draws the frame twice, once with the
// recording's switch off and once with it on, and is timed by the one with it on. Drawn in turn,
// the two share whatever else the machine is doing.
void FrameRecording(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    if (!world.ok()) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    const OverlayPort& port = world.port(1);
    const std::string path = recordingPath();
    if (!startRecording(port.port(), path)) {
        state.SkipWithError("the recording could not be started");
        return;
    }
    port.draw(world.window());
    glFinish();
    using Clock = std::chrono::steady_clock;
    const auto timedDraw = [&](bool on) {
        recording::gRecordingOn.store(on, std::memory_order_relaxed);
        const auto start = Clock::now();
        port.draw(world.window());
        glFinish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double off = 0;
    bool onFirst = false;
    for (auto _ : state) {
        // Which of the two comes first changes every iteration, so that neither gains from it.
        double onTime = 0;
        if (onFirst) onTime = timedDraw(true);
        off += timedDraw(false);
        if (!onFirst) onTime = timedDraw(true);
        onFirst = !onFirst;
        state.SetIterationTime(onTime);
    }
    recording::gRecordingOn.store(true, std::memory_order_relaxed);
    const KX_RECORDING_STATUS status = stopRecording(port.port());
    std::remove(path.c_str());
    if (status.state == KX_RECORDING_FAILED) state.SkipWithError("the recording failed");
    state.counters["off_wall"] = benchmark::Counter(off, benchmark::Counter::kAvgIterations);
    state.counters["file_bytes_per_frame"] =
        fileBytesPerFrame(port, world.scene(1), world.window());
}
BENCHMARK(FrameRecording)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->MinTime(0.2);

}  // namespace
