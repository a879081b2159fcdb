#include "analysis_feed.h"

#include "kestrix.h"

#include <algorithm>
#include <vector>

AnalysisFeed::AnalysisFeed(const kxscene::Scene& scene, const PtsClock& clock, int port,
                           int64_t lastFrame, int64_t ahead)
    : scene_(scene), clock_(clock), port_(port), lastFrame_(lastFrame), ahead_(ahead) {}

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

// The scene stamps its metadata on a clock of its own; the analyser of a real stream reads the
// stamp from the frame's packet, so the scene's records are stamped again with the player's clock,
// keeping the scene's few ticks of skew between the two.
void AnalysisFeed::report(int64_t frame) const {
    const auto f = static_cast<uint32_t>(frame);
    const kxscene::FrameMetadata metadata = scene_.analyse(f);
    const uint32_t skew = (scene_.analysisPts(f) - scene_.displayPts(f)) & 0xFFFF;
    const uint32_t pts = (clock_.frameStamp(frame) + skew) & 0xFFFF;

    std::vector<RV_KX_INTL_OBJECT> objects = metadata.objects();
    for (RV_KX_INTL_OBJECT& o : objects) o.nPTS = pts;
    std::vector<RV_KX_MOTION_FULL> motion = metadata.motion();
    for (RV_KX_MOTION_FULL& m : motion) m.nPTS = pts;
    KX_InputCommonData(port_, KX_DATATYPE_INTL, objects.data(),
                       static_cast<int>(objects.size() * sizeof(RV_KX_INTL_OBJECT)),
                       static_cast<int>(frame));
    KX_InputCommonData(port_, KX_DATATYPE_MOTION, motion.data(),
                       static_cast<int>(motion.size() * sizeof(RV_KX_MOTION_FULL)),
                       static_cast<int>(frame));
}

void AnalysisFeed::run() {
    for (int64_t frame = 0; frame <= lastFrame_; ++frame) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || frame <= shown_ + ahead_; });
            if (stopping_) return;
        }
        report(frame);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reported_ = frame;
        }
        changed_.notify_all();
    }
}
