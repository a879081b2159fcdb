#pragma once

#include "heavy_scene.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Ports drawn at once from threads of their own, each with its own window and GL context, as a
// player showing several videos does. In every round the first `active` threads draw the heavy
// frame once, with glFinish, and the round ends when the last of them is done; the others wait.
class ParallelPorts {
public:
    ParallelPorts(int count, const HeavyScene& scene);
    ~ParallelPorts();
    ParallelPorts(const ParallelPorts&) = delete;
    ParallelPorts& operator=(const ParallelPorts&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int count() const { return static_cast<int>(threads_.size()); }
    void drawRound(int active);
    // CPU seconds the drawing threads spent in their draws (each its own thread's CPU time, from
    // the draw to glFinish), summed over threads and rounds.
    double drawingCpuSeconds();

private:
    void run(int index);

    const HeavyScene& scene_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    int ready_ = 0;
    int finished_ = 0;
    int active_ = 0;
    long round_ = 0;
    bool stop_ = false;
    double drawingCpu_ = 0;
    std::string error_;
};
