#include "motion/motion_store.h"

#include "log/os_log.h"
#include "motion/motion_grid.h"
#include "timeline/frame_age.h"
#include "timeline/frame_match.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

bool holdsSameFrame(const MotionList& list, const RV_KX_MOTION_FULL& record) {
    for (const CKXStoredGridRef& entry : list)
        if (entry->nFrameNo == record.nFrameNo && entry->nPTS == record.nPTS) return true;
    return false;
}

// The stored record nearest to the drawn PTS within the frame window; the older one on a tie.
const CKXStoredGridRef* nearestMotion(const MotionList& list, uint32_t frameNo, uint32_t pts) {
    return nearestEntry(list, frameNo, pts, kMotionFrameWindow, kMotionPtsTolerance,
                        [](const CKXStoredGridRef& entry) { return entry.get(); });
}

}  // namespace

// The port empties its stores itself, with their log lines, before they go; a grid still being
// drawn goes with its draw.
CKXMotionStore::~CKXMotionStore() = default;

int CKXMotionStore::parseKXMotionFullByPTS(const uint8_t* buffer, int length, int frameNo) {
    OS_OutputDebugString("Info | Enter parseKXMotionFullByPTS.\n");
    const Lock lock(mutex_);
    clearListKXMotionFullByPTS(lock, static_cast<uint32_t>(frameNo), kMotionMaxAge);
    if (buffer == nullptr || length % kMotionRecordSize != 0) return -1;

    // A negative length gives no records, so nothing of the buffer is read.
    const int count = length / kMotionRecordSize;
    for (int i = 0; i < count; ++i) {
        // The host's buffer need not be aligned for the record's pointer.
        RV_KX_MOTION_FULL record;
        memcpy(&record, buffer + static_cast<size_t>(i) * kMotionRecordSize, sizeof record);
        updateListKXMotionFullByPTS(lock, &record);
    }
    OS_OutputDebugString("Info | Leave parseKXMotionFullByPTS.\n");
    return 0;
}

void CKXMotionStore::updateListKXMotionFullByPTS(const Lock&, const RV_KX_MOTION_FULL* record) {
    OS_OutputDebugString("Info | Enter updateListKXMotionFullByPTS.\n");
    if (record != nullptr && !holdsSameFrame(list_, *record)) {
        // Room is made before the copy, even for a record that then turns out empty.
        if (list_.size() >= kMotionListMax) list_.pop_front();
        CKXStoredGridRef stored = makeCopyOfKXMotionFull(record);
        try {
            if (stored) list_.push_back(std::move(stored));
        } catch (...) {
            // Out of memory for the list: the grid goes with `stored`.
        }
    }
    OS_OutputDebugString("Info | Leave updateListKXMotionFullByPTS.\n");
}

void CKXMotionStore::clearListKXMotionFullByPTS(uint32_t frameNo, int32_t maxAge) {
    const Lock lock(mutex_);
    clearListKXMotionFullByPTS(lock, frameNo, maxAge);
}

void CKXMotionStore::clearListKXMotionFullByPTS(const Lock&, uint32_t frameNo, int32_t maxAge) {
    OS_OutputDebugString("Info | Enter clearListKXMotionFullByPTS.\n");
    if (list_.empty()) return;

    const uint32_t age = static_cast<uint32_t>(maxAge);
    for (auto entry = list_.begin(); entry != list_.end();) {
        if (gridAged(frameNo, (*entry)->nFrameNo, age)) {
            entry = list_.erase(entry);
        } else {
            ++entry;
        }
    }
    OS_OutputDebugString("Info | Leave clearListKXMotionFullByPTS.\n");
}

void CKXMotionStore::clearListKXMotionFull() {
    OS_OutputDebugString("Info | Enter clearListKXMotionFull.\n");
    const Lock lock(mutex_);
    list_.clear();
    OS_OutputDebugString("Info | Leave clearListKXMotionFull.\n");
}

CKXStoredGridRef CKXMotionStore::pickNearestGrid(uint32_t frameNo, uint32_t pts) const {
    const Lock lock(mutex_);
    const CKXStoredGridRef* chosen = nearestMotion(list_, frameNo, pts);
    return chosen != nullptr ? *chosen : nullptr;
}
