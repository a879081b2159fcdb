#pragma once

// The analyser of the stream on its own thread: it reports each frame to the port at a fixed
// distance from the frame on screen, ahead of it, or behind it when the analyser is late. What a
// report holds is the caller's: the scene's records, a sidecar file's.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class AnalysisFeed {
public:
    // Hands one frame's records to the port.
    using Report = std::function<void(int64_t frame)>;

    // Goes through frames 0 .. lastFrame, each once the frame on screen is at least its number
    // minus `ahead` (negative: the analyser is that many frames late), and reports every
    // `every`th of them.
    AnalysisFeed(Report report, int64_t lastFrame, int64_t ahead, int64_t every = 1);
    ~AnalysisFeed();
    AnalysisFeed(const AnalysisFeed&) = delete;
    AnalysisFeed& operator=(const AnalysisFeed&) = delete;

    void start();
    // The player shows this frame now.
    void show(int64_t frame);
    // Blocks until everything the analyser may have reported while `frame` is shown is in.
    void waitSettled(int64_t frame);
    void stop();

private:
    void run();

    const Report report_;
    const int64_t lastFrame_;
    const int64_t ahead_;
    const int64_t every_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t shown_ = -1;
    int64_t reported_ = -1;
    bool stopping_ = false;
};
