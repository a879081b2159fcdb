/*
 * Runs the scene's analyser on a thread of its own, which feeds the port while staying a limited
 * number of frames ahead of the picture. The render side moves shown_ forward through show, the
 * worker moves delivered_, and both wake each other through one condition variable under mutex_.
 */
#include "metadata_feed.h"

#include "host_session.h"

#include "kestrix.h"

#include <algorithm>

MetadataFeed::MetadataFeed(const kxscene::Scene& scene, int port, uint32_t lastFrame, uint32_t lead,
                           uint32_t every)
    : scene_(scene), port_(port), lastFrame_(lastFrame), lead_(lead), every_(every) {}

MetadataFeed::~MetadataFeed() { stop(); }

void MetadataFeed::start() { thread_ = std::thread(&MetadataFeed::run, this); }

void MetadataFeed::show(uint32_t frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_ = frame;
    }
    changed_.notify_all();
}

void MetadataFeed::waitDelivered(uint32_t frame) {
    // Capped at the last frame, since the worker goes no further: with lastFrame_ 299, waiting for
    // 305 ends at 299.
    const int64_t target = std::min<int64_t>(frame, lastFrame_);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return delivered_ >= target || stopping_; });
}

void MetadataFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The joinable test lets stop run twice, as when the destructor follows an explicit call, or
    // without a start.
    if (thread_.joinable()) thread_.join();
}

bool MetadataFeed::mayAnalyse(uint32_t frame) const {
    return static_cast<int64_t>(frame) <= shown_ + static_cast<int64_t>(lead_);
}

void MetadataFeed::run() {
    for (uint32_t frame = 0; frame <= lastFrame_; ++frame) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || mayAnalyse(frame); });
            if (stopping_) return;
        }
        // The lock is not held here, so show never waits for an analysis.
        if (frame % every_ == 0) {
            const kxscene::FrameMetadata metadata = scene_.analyse(frame);
            KX_InputCommonData(port_, KX_DATATYPE_INTL, metadata.objectBuffer(),
                               metadata.objectBufferLength(), static_cast<int>(metadata.frameNo));
            KX_InputCommonData(port_, KX_DATATYPE_MOTION, metadata.motionBuffer(),
                               metadata.motionBufferLength(), static_cast<int>(metadata.frameNo));
            // The frame's whole report, for a port with complete reports (a wall's tiles).
            reportComplete(port_, metadata.frameNo, scene_.analysisPts(frame));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Advances for frames without a report too; otherwise waitDelivered would hang on
            // them.
            delivered_ = frame;
        }
        changed_.notify_all();
        // Leaves before the increment, which would wrap to 0 if lastFrame_ were the largest
        // uint32_t.
        if (frame == lastFrame_) return;
    }
}
