/*
 * Runs the report callback on a worker thread paced by the frame shown. show() moves the limit the
 * worker waits on, and waitSettled() waits for the progress it publishes; one mutex guards both
 * numbers and the stop flag.
 */
#include "analysis_feed.h"

#include <algorithm>
#include <utility>

AnalysisFeed::AnalysisFeed(Report report, int64_t lastFrame, int64_t ahead, int64_t every)
    : report_(std::move(report)), lastFrame_(lastFrame), ahead_(ahead), every_(every) {}

AnalysisFeed::~AnalysisFeed() { stop(); }

void AnalysisFeed::start() { thread_ = std::thread(&AnalysisFeed::run, this); }

void AnalysisFeed::show(int64_t frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_ = frame;
    }
    changed_.notify_all();
}

void AnalysisFeed::waitSettled(int64_t frame) {
    // Capped, as frames past the last are never reported.
    const int64_t target = std::min(frame + ahead_, lastFrame_);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return reported_ >= target || stopping_; });
}

void AnalysisFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AnalysisFeed::run() {
    for (int64_t frame = 0; frame <= lastFrame_; ++frame) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // With ahead_ 3 and shown_ still -1, frames 0 to 2 pass before any show().
            changed_.wait(lock, [&] { return stopping_ || frame <= shown_ + ahead_; });
            if (stopping_) return;
        }
        // Called unlocked, so a slow report does not block show().
        if (frame % every_ == 0) report_(frame);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reported_ = frame;
        }
        changed_.notify_all();
    }
}
