#include "store/frame_match.h"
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
const RV_KX_INTL_OBJECT* chooseHistoryEntry(const IntlHistory& history, uint32_t frameNo,
                                            uint32_t pts) {
    const RV_KX_INTL_OBJECT* chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const RV_KX_INTL_OBJECT* entry : history) {
        const uint32_t distance =
            matchDistance(*entry, frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance);
        if (distance < best) {
            chosen = entry;
            best = distance;
        }
    }
    return chosen;
}

// Only a batch's first record is matched; of equal distances the lower frame number stays chosen.
const GoodsBatch* chooseGoodsBatch(const GoodsBatches& batches, uint32_t frameNo, uint32_t pts) {
    const GoodsBatch* chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const auto& entry : batches) {
        const GoodsBatch& batch = entry.second;
        if (batch.empty()) continue;
        const uint32_t distance =
            matchDistance(*batch.front(), frameNo, pts, kGoodsFrameWindow, kGoodsPtsTolerance);
        if (distance < best) {
            chosen = &batch;
            best = distance;
        }
    }
    return chosen;
}

bool firstIsGoods(const GoodsBatch& batch) {
    return !batch.empty() && batch.front()->byClassID == INTL_CLASS_GOODS;
}

}  // namespace

void CKXObjectStore::selectFrameObjects(uint32_t frameNo, uint32_t pts,
                                        CKXFrameObjects& frame) const {
    frame.clear();
    const Lock lock(mutex_);
    try {
        if (!histories_.empty()) {
            frame.noteHistories(histories_.size());
            for (const auto& entry : histories_) {
                const RV_KX_INTL_OBJECT* chosen = chooseHistoryEntry(entry.second, frameNo, pts);
                if (chosen != nullptr) frame.add(*chosen);
            }
        } else if (!goodsBatches_.empty() && firstIsGoods(goodsBatches_.begin()->second)) {
            const GoodsBatch* chosen = chooseGoodsBatch(goodsBatches_, frameNo, pts);
            frame.noteGoodsBatch();
            if (chosen != nullptr)
                for (const RV_KX_INTL_OBJECT* object : *chosen) frame.add(*object);
        }
    } catch (const std::bad_alloc&) {
        // The frame's storage could not grow: it is drawn with the objects copied so far.
    }
}
