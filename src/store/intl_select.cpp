#include "store/box_interpolation.h"
#include "timeline/frame_match.h"
#include "store/intl_limits.h"
#include "store/object_store.h"

#include <new>

namespace {

// The wrapped PTS distance of an entry when it matches the drawn frame, kNoDistance otherwise.
uint32_t matchDistance(const RV_KX_INTL_OBJECT& entry, uint32_t frameNo, uint32_t pts,
                       uint32_t frameWindow, uint32_t ptsTolerance) {
    if (!withinFrameWindow(entry.nFrameNo, frameNo, frameWindow)) return kNoDistance;
    return wrappedPtsDistance(entry.nPTS, pts, ptsTolerance);
}

// The nearest entry; of equal distances the older one stays chosen.
const StoredIntlObject* chooseHistoryEntry(const IntlHistory& history, uint32_t frameNo,
                                           uint32_t pts) {
    return nearestEntry(history, frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance,
                        [](const StoredIntlObject& entry) { return &entry; });
}

// The nearest candidates strictly before and strictly after the drawn PTS, each with its
// distance; of equal stamps on one side the older entry.
struct Bracket {
    const RV_KX_INTL_OBJECT* before = nullptr;
    const RV_KX_INTL_OBJECT* after = nullptr;
    uint32_t toBefore = kNoDistance;
    uint32_t toAfter = kNoDistance;
};

// False when the box is not interpolated: a candidate on the drawn PTS, no candidate on one
// side (there is no extrapolation), or the two nearest more than maxGap apart.
bool bracketAround(const IntlHistory& history, uint32_t frameNo, uint32_t pts, uint32_t maxGap,
                   Bracket& bracket) {
    for (const StoredIntlObject& entry : history) {
        const uint32_t distance =
            matchDistance(entry, frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance);
        if (distance == kNoDistance) continue;
        if (distance == 0) return false;
        const bool after = ptsAfter(entry.nPTS, pts);
        const RV_KX_INTL_OBJECT*& side = after ? bracket.after : bracket.before;
        uint32_t& nearest = after ? bracket.toAfter : bracket.toBefore;
        if (distance < nearest) {
            side = &entry;
            nearest = distance;
        }
    }
    if (bracket.before == nullptr || bracket.after == nullptr) return false;
    return static_cast<uint64_t>(bracket.toBefore) + bracket.toAfter <= maxGap;
}

// Copies the nearer entry of the bracket, the earlier on a tie, with the box moved to where the
// two entries put it at the drawn PTS. False, with nothing copied, when there is no bracket.
bool addInterpolated(const IntlHistory& history, uint32_t frameNo, uint32_t pts, uint32_t maxGap,
                     CKXFrameObjects& frame) {
    Bracket bracket;
    if (!bracketAround(history, frameNo, pts, maxGap, bracket)) return false;
    IntlBox before, after;
    if (!readIntlBox(*bracket.before, before) || !readIntlBox(*bracket.after, after)) return false;
    frame.add(bracket.toAfter < bracket.toBefore ? *bracket.after : *bracket.before);
    writeIntlBox(frame[frame.size() - 1],
                 interpolateBox(before, after, bracket.toBefore, bracket.toAfter));
    return true;
}

// Only a batch's first record is matched; of equal distances the lower frame number stays chosen.
const GoodsBatch* chooseGoodsBatch(const GoodsBatches& batches, uint32_t frameNo, uint32_t pts) {
    const auto chosen = nearestEntry(
        batches, frameNo, pts, kGoodsFrameWindow, kGoodsPtsTolerance,
        [](const GoodsBatches::value_type& entry) -> const RV_KX_INTL_OBJECT* {
            return entry.second.empty() ? nullptr : &entry.second.front();
        });
    return chosen != nullptr ? &chosen->second : nullptr;
}

bool firstIsGoods(const GoodsBatch& batch) {
    return !batch.empty() && batch.front().byClassID == INTL_CLASS_GOODS;
}

}  // namespace

void CKXObjectStore::selectFrameObjects(uint32_t frameNo, uint32_t pts, CKXFrameObjects& frame,
                                        const FrameTracking& tracking) const {
    frame.clear();
    const Lock lock(mutex_);
    try {
        if (!histories_.empty()) {
            frame.noteHistories(histories_.size());
            if (!goodsBatches_.empty() && firstIsGoods(goodsBatches_.begin()->second))
                frame.noteGoodsKeptByHistories();
            for (const auto& entry : histories_) {
                if (tracking.interpolate &&
                    addInterpolated(entry.second, frameNo, pts, tracking.maxGapPts, frame))
                    continue;
                const RV_KX_INTL_OBJECT* chosen = chooseHistoryEntry(entry.second, frameNo, pts);
                if (chosen != nullptr) frame.add(*chosen);
            }
        } else if (!goodsBatches_.empty() && firstIsGoods(goodsBatches_.begin()->second)) {
            const GoodsBatch* chosen = chooseGoodsBatch(goodsBatches_, frameNo, pts);
            frame.noteGoodsBatch();
            if (chosen != nullptr)
                for (const StoredIntlObject& object : *chosen) frame.add(object);
        }
    } catch (const std::bad_alloc&) {
        // The frame's storage could not grow: it is drawn with the objects copied so far.
    }
}
