#pragma once

// The analysis side of a player: a thread that produces each frame's metadata at the analysis
// rate, a few frames ahead of the frame on screen, and hands it to the port as it is produced.

#include "kx_scene.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class MetadataFeed {
public:
    // Goes through frames 0 .. lastFrame, never more than `lead` frames ahead of the frame shown,
    // and reports every `every`th of them.
    MetadataFeed(const kxscene::Scene& scene, int port, uint32_t lastFrame, uint32_t lead,
                 uint32_t every = 1);
    ~MetadataFeed();
    MetadataFeed(const MetadataFeed&) = delete;
    MetadataFeed& operator=(const MetadataFeed&) = delete;

    void start();
    // The player is about to show this frame: the analyser may run up to `lead` frames past it.
    void show(uint32_t frame);
    // Blocks until the analyser has gone through every frame up to this one, or up to its last.
    void waitDelivered(uint32_t frame);
    void stop();

private:
    void run();
    bool mayAnalyse(uint32_t frame) const;

    const kxscene::Scene& scene_;
    const int port_;
    const uint32_t lastFrame_;
    const uint32_t lead_;
    const uint32_t every_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t shown_ = -1;
    int64_t delivered_ = -1;
    bool stopping_ = false;
};
