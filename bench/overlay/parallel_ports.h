#pragma once

#include "heavy_scene.h"

#include "drawlist/draw_list.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Ports drawn at once from threads of their own, each with its own window and GL context, as a
// player showing several videos does. In every round the first `active` threads draw the heavy
// frame once, with glFinish, and the round ends when the last of them is done; the others wait.
// Given the frame's draw list, every thread can draw the draw-list floor in its context instead:
// the same GL work without the library, to tell what llvmpipe alone allows in parallel.
// A port's kind: drawn as ever, drawn with labels that change (each round draws the report of the
// last Feed round), or recorded into a list-only drawer (list_only_drawer.h), no GL submit.
class ParallelPorts {
public:
    enum class Work { Port, Floor, Feed };
    enum class Kind { Steady, Changing, ListOnly };

    ParallelPorts(int count, const HeavyScene& scene, const CKXDrawList& list, int firstPort,
                  Kind kind = Kind::Steady);
    ~ParallelPorts();
    ParallelPorts(const ParallelPorts&) = delete;
    ParallelPorts& operator=(const ParallelPorts&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int count() const { return static_cast<int>(threads_.size()); }
    // Feed rounds report the next frame with `labels` labels changed, and draw nothing.
    void drawRound(int active, Work work = Work::Port, int labels = 0);
    // CPU seconds the drawing threads spent in their draws (each its own thread's CPU time, from
    // the draw to glFinish), summed over threads and rounds.
    double drawingCpuSeconds();

private:
    void run(int index);

    const HeavyScene& scene_;
    const CKXDrawList& list_;
    const int firstPort_;
    const Kind kind_;
    int labels_ = 0;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    int ready_ = 0;
    int finished_ = 0;
    int active_ = 0;
    Work work_ = Work::Port;
    long round_ = 0;
    bool stop_ = false;
    double drawingCpu_ = 0;
    std::string error_;
};
