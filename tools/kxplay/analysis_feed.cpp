/*
 * Runs the scene's analyser on its own thread and keeps it within a set distance of the picture.
 * show() moves that limit forward, run() reports frames to the library up to it, and waitSettled()
 * holds the caller until the worker has got as far as a frame requires. The three share their
 * progress and the stop flag under one mutex, and each change is announced through one condition
 * variable.
 */
#include "analysis_feed.h"

#include "host_session.h"
#include "stamped_metadata.h"

#include "kestrix.h"

#include <algorithm>

AnalysisFeed::AnalysisFeed(const kxscene::Scene& scene, const PtsClock& clock, int port,
                           int64_t lastFrame, int64_t ahead, int64_t every)
    : scene_(scene),
      clock_(clock),
      port_(port),
      lastFrame_(lastFrame),
      ahead_(ahead),
      every_(every) {}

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
    // Capped because run() ends at lastFrame_: with ahead_ 2 and lastFrame_ 10, frame 9 waits for
    // 10, not 11. A negative ahead_ makes the wait trail the picture.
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

void AnalysisFeed::report(int64_t frame) const {
    const StampedMetadata metadata = analyseForPlayer(scene_, clock_, frame);
    const int frameNo = static_cast<int>(frame);
    KX_InputCommonData(port_, KX_DATATYPE_INTL, metadata.objects.data(), metadata.objectBytes(),
                       frameNo);
    KX_InputCommonData(port_, KX_DATATYPE_MOTION, metadata.motion.data(), metadata.motionBytes(),
                       frameNo);
}

void AnalysisFeed::run() {
    for (int64_t frame = 0; frame <= lastFrame_; ++frame) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || frame <= shown_ + ahead_; });
            if (stopping_) return;
        }
        // Reports outside the lock, so show() is not held up by a library call. Skipped frames
        // still advance reported_, or waiters would stall on them.
        if (frame % every_ == 0) report(frame);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reported_ = frame;
        }
        changed_.notify_all();
    }
}

// The rate is rounded to the nearest whole number: 29.97 becomes 30.
PlayedAnalysis::PlayedAnalysis(const PlayOptions& o, const MpvPlayer& player, int port)
    : scene(o.common.seed, static_cast<int>(player.fps() + 0.5), o.common.ptsRate),
      clock(o.common.ptsRate, player.startTime(), player.fps()),
      feed(scene, clock, port, o.common.frames - 1 + analysisLead(o.common),
           o.metadataLag > 0 ? -o.metadataLag : analysisLead(o.common), o.common.analysisEvery) {}
