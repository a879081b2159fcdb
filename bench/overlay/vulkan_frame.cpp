// The Vulkan example's frame (examples/vulkan) on Mesa's lavapipe: row 1's port records the heavy
// frame with no OpenGL context and the example's renderer draws it into a 1920x1080 image, waited
// for as row 1 waits in glFinish. Its pages are uploaded before the loop; in the loop they do not
// change, as in a player's steady frames.
#include "bench_world.h"

#include "offscreen_target.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

const KX_FRAME_VIEW* recordHeavyFrame(int port, const HeavyScene& scene) {
    KX_RECORD_FRAME record{};
    record.size = sizeof record;
    record.frameNo = scene.frameNo;
    record.pts = scene.pts;
    record.areaWidth = kWindowWidth;
    record.areaHeight = kWindowHeight;
    return KX_Ioctl(port, KX_IOCTL_RECORD_FRAME, &record, sizeof record) == 0 ? record.view
                                                                              : nullptr;
}

void releaseFrame(int port) {
    KX_RELEASE_FRAME release = {sizeof release, 0};
    KX_Ioctl(port, KX_IOCTL_RELEASE_FRAME, &release, sizeof release);
}

void VulkanFrame(benchmark::State& state) {
    struct stat s;
    if (stat(kLavapipe, &s) != 0) {
        state.SkipWithError("lavapipe is not installed (mesa-vulkan-drivers)");
        return;
    }
    if (!benchWorld().ok()) {
        state.SkipWithError(benchWorld().error().c_str());
        return;
    }
    setenv("VK_ICD_FILENAMES", kLavapipe, 1);  // lavapipe alone
    const int port = benchWorld().port(1).port();
    const HeavyScene& scene = benchWorld().scene(1);
    try {
        const VulkanDevice device;
        OffscreenTarget target(device, kWindowWidth, kWindowHeight);
        const KX_FRAME_VIEW* first = recordHeavyFrame(port, scene);
        if (first == nullptr) {
            releaseFrame(port);
            state.SkipWithError("KX_IOCTL_RECORD_FRAME failed");
            return;
        }
        target.draw(*first, {0, 0, 0, 1});
        const uint64_t uploads = target.renderer().pageUploads();
        double recording = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const KX_FRAME_VIEW* view = recordHeavyFrame(port, scene);
            const auto recorded = std::chrono::steady_clock::now();
            target.draw(*view, {0, 0, 0, 1});
            const auto drawn = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
            recording += std::chrono::duration<double>(recorded - start).count();
        }
        state.counters["record_wall"] =
            benchmark::Counter(recording, benchmark::Counter::kAvgIterations);
        state.counters["page_uploads"] =
            static_cast<double>(target.renderer().pageUploads() - uploads);
        state.SetLabel(device.name());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    releaseFrame(port);
}
BENCHMARK(VulkanFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(20)
    ->MinTime(0.2);

}  // namespace
