/*
 * Keeps one long-lived thread per port so that several can draw at the same moment. Each thread
 * builds its window, port and drawers under a common lock, reports itself ready, then sleeps until
 * the round number moves. In a round it copies the settings under the mutex, works without holding
 * it, then adds its CPU time and a finished mark for the caller to wait on. Rounds must come one
 * after another, since they share one set of settings and one counter.
 */
#include "parallel_ports.h"
#include "bench_ports.h"

#include "changing_labels.h"
#include "cpu_clock.h"
#include "draw_list_floor.h"
#include "list_only_drawer.h"
#include "overlay_port.h"

#include "support/gl_window.h"

#include <memory>

namespace {

// Windows and contexts are made and torn down one at a time; only the drawing runs at once.
std::mutex& setUpLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

ParallelPorts::ParallelPorts(int count, const HeavyScene& scene, const CKXDrawList& list,
                             int firstPort, Kind kind)
    : scene_(scene), list_(list), firstPort_(firstPort), kind_(kind) {
    // Threads start in the body, when every member is initialised, those declared after threads_
    // included.
    for (int i = 0; i < count; ++i) threads_.emplace_back(&ParallelPorts::run, this, i);
    std::unique_lock<std::mutex> lock(mutex_);
    // Each thread writes error_ before it raises ready_, so ok() has its final answer once this
    // wait ends.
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

void ParallelPorts::drawRound(int active, Work work, int labels) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_ = 0;
    labels_ = labels;
    active_ = active;
    work_ = work;
    ++round_;
    wake_.notify_all();
    // Idle threads count too: with four threads and active 1, the round still needs four marks.
    // Otherwise a slow idle thread could add its mark to the next round's count.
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
    std::unique_ptr<ListOnlyPort> listOnly;
    std::unique_ptr<ChangingLabels> changing;
    {
        std::lock_guard<std::mutex> setUp(setUpLock());
        window = std::make_unique<GlWindow>(1920, 1080);
        port = std::make_unique<OverlayPort>(firstPort_ + index, scene_);
        if (window->ok()) floor = std::make_unique<DrawListFloor>(list_);
        if (kind_ == Kind::ListOnly && port->ok()) listOnly = std::make_unique<ListOnlyPort>(*port);
        if (kind_ == Kind::Changing) changing = std::make_unique<ChangingLabels>(scene_);
    }
    // floor exists only if the window is good, so window->ok() has to be tested first. An unusable
    // thread still answers rounds, without drawing, so that drawRound does not hang.
    const bool usable = window->ok() && port->ok() && floor->ok() &&
                        (kind_ != Kind::ListOnly || (listOnly && listOnly->ok()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!window->ok()) error_ = window->error();
        else if (!port->ok()) error_ = "KX_Open refused a port";
        else if (!floor->ok()) error_ = "draw-list floor: " + floor->error();
        else if (!usable) error_ = "no list-only drawer for a port";
        ++ready_;
    }
    done_.notify_all();
    long drawn = 0;
    for (;;) {
        bool draws = false;
        Work work = Work::Port;
        int labels = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing round numbers catches a round announced before this thread got here, whose
            // notification it missed.
            wake_.wait(lock, [&] { return stop_ || round_ != drawn; });
            if (stop_) break;
            drawn = round_;
            draws = index < active_;
            work = work_;
            labels = labels_;
        }
        double cpu = 0;
        if (usable && draws && work == Work::Feed) {
            if (changing) changing->reportNext(port->port(), labels);
        } else if (usable && draws) {
            const double start = threadCpuSeconds();
            if (work == Work::Floor)
                floor->draw();
            else if (listOnly)
                listOnly->draw(*window);
            else if (changing)
                port->drawFrame(*window, changing->pts(), changing->frameNo());
            else
                port->draw(*window);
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
    // listOnly was built from the port, so it goes before it; the window, made first, goes last of
    // the four.
    listOnly.reset();
    floor.reset();
    port.reset();
    window.reset();
}
