#include "parallel_ports.h"
#include "bench_ports.h"

#include "cpu_clock.h"
#include "draw_list_floor.h"
#include "overlay_port.h"

#include "support/gl_window.h"

#include <memory>

namespace {

constexpr int kParallelPortBase = benchports::kParallel;

// Windows and contexts are made and torn down one at a time; only the drawing runs at once.
std::mutex& setUpLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

ParallelPorts::ParallelPorts(int count, const HeavyScene& scene, const CKXDrawList& list)
    : scene_(scene), list_(list) {
    for (int i = 0; i < count; ++i) threads_.emplace_back(&ParallelPorts::run, this, i);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return ready_ == count; });
}

ParallelPorts::~ParallelPorts() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ParallelPorts::drawRound(int active, Work work) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_ = 0;
    active_ = active;
    work_ = work;
    ++round_;
    wake_.notify_all();
    done_.wait(lock, [&] { return finished_ == static_cast<int>(threads_.size()); });
}

double ParallelPorts::drawingCpuSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return drawingCpu_;
}

void ParallelPorts::run(int index) {
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<OverlayPort> port;
    std::unique_ptr<DrawListFloor> floor;
    {
        std::lock_guard<std::mutex> setUp(setUpLock());
        window = std::make_unique<GlWindow>(1920, 1080);
        port = std::make_unique<OverlayPort>(kParallelPortBase + index, scene_);
        if (window->ok()) floor = std::make_unique<DrawListFloor>(list_);
    }
    const bool usable = window->ok() && port->ok() && floor->ok();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!window->ok()) error_ = window->error();
        else if (!port->ok()) error_ = "KX_Open refused a port";
        else if (!floor->ok()) error_ = "draw-list floor: " + floor->error();
        ++ready_;
    }
    done_.notify_all();
    long drawn = 0;
    for (;;) {
        bool draws = false;
        Work work = Work::Port;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || round_ != drawn; });
            if (stop_) break;
            drawn = round_;
            draws = index < active_;
            work = work_;
        }
        double cpu = 0;
        if (usable && draws) {
            const double start = threadCpuSeconds();
            if (work == Work::Port)
                port->draw(*window);
            else
                floor->draw();
            glFinish();
            cpu = threadCpuSeconds() - start;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            drawingCpu_ += cpu;
            ++finished_;
        }
        done_.notify_all();
    }
    std::lock_guard<std::mutex> tearDown(setUpLock());
    floor.reset();
    port.reset();
    window.reset();
}
