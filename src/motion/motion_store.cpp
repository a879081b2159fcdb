#include "log/os_log.h"
#include "motion/motion_draw.h"
#include "motion/motion_grid.h"
#include "store/frame_match.h"
#include "unit/kx_data_unit.h"

#include <cstring>

namespace {

bool holdsSameFrame(const MotionList& list, const RV_KX_MOTION_FULL& record) {
    for (const RV_KX_MOTION_FULL* entry : list)
        if (entry->nFrameNo == record.nFrameNo && entry->nPTS == record.nPTS) return true;
    return false;
}

// The stored record nearest to the drawn PTS within the frame window; the older one on a tie.
const RV_KX_MOTION_FULL* nearestMotion(const MotionList& list, uint32_t frameNo, uint32_t pts) {
    const RV_KX_MOTION_FULL* chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const RV_KX_MOTION_FULL* entry : list) {
        if (!withinFrameWindow(entry->nFrameNo, frameNo, kMotionFrameWindow)) continue;
        const uint32_t distance = wrappedPtsDistance(entry->nPTS, pts, kMotionPtsTolerance);
        if (distance == kNoDistance || distance >= best) continue;
        chosen = entry;
        best = distance;
    }
    return chosen;
}

bool agedOut(const RV_KX_MOTION_FULL& entry, uint32_t frameNo, uint32_t maxAge) {
    return entry.nFrameNo < frameNo && frameNo - entry.nFrameNo >= maxAge;
}

}  // namespace

int CKXDataUnit::parseKXMotionFullByPTS(const uint8_t* buffer, int length, int frameNo) {
    OS_OutputDebugString("Info | Enter parseKXMotionFullByPTS.\n");
    ZR_Guard guard(&mutexMotion);
    clearListKXMotionFullByPTS(static_cast<uint32_t>(frameNo), kMotionMaxAge);
    if (buffer == nullptr || length % kMotionRecordSize != 0) return -1;

    // A negative length gives no records, so nothing of the buffer is read.
    const int count = length / kMotionRecordSize;
    for (int i = 0; i < count; ++i) {
        // The host's buffer need not be aligned for the record's pointer.
        RV_KX_MOTION_FULL record;
        memcpy(&record, buffer + static_cast<size_t>(i) * kMotionRecordSize, sizeof record);
        updateListKXMotionFullByPTS(listMotionFull, &record);
    }
    OS_OutputDebugString("Info | Leave parseKXMotionFullByPTS.\n");
    return 0;
}

void CKXDataUnit::updateListKXMotionFullByPTS(MotionList& list, const RV_KX_MOTION_FULL* record) {
    OS_OutputDebugString("Info | Enter updateListKXMotionFullByPTS.\n");
    if (record != nullptr && !holdsSameFrame(list, *record)) {
        // Room is made before the copy, even for a record that then turns out empty.
        if (list.size() >= kMotionListMax) {
            deleteMotionFull(list.front());
            list.pop_front();
        }
        RV_KX_MOTION_FULL* copy = nullptr;
        makeCopyOfKXMotionFull(copy, record);
        if (copy != nullptr) {
            try {
                list.push_back(copy);
            } catch (...) {
                deleteMotionFull(copy);
            }
        }
    }
    OS_OutputDebugString("Info | Leave updateListKXMotionFullByPTS.\n");
}

void CKXDataUnit::clearListKXMotionFullByPTS(uint32_t frameNo, int32_t maxAge) {
    OS_OutputDebugString("Info | Enter clearListKXMotionFullByPTS.\n");
    ZR_Guard guard(&mutexMotion);
    if (listMotionFull.empty()) return;

    const uint32_t age = static_cast<uint32_t>(maxAge);
    for (auto entry = listMotionFull.begin(); entry != listMotionFull.end();) {
        if (agedOut(**entry, frameNo, age)) {
            deleteMotionFull(*entry);
            entry = listMotionFull.erase(entry);
        } else {
            ++entry;
        }
    }
    OS_OutputDebugString("Info | Leave clearListKXMotionFullByPTS.\n");
}

void CKXDataUnit::clearListKXMotionFull() {
    OS_OutputDebugString("Info | Enter clearListKXMotionFull.\n");
    ZR_Guard guard(&mutexMotion);
    for (RV_KX_MOTION_FULL*& entry : listMotionFull) deleteMotionFull(entry);
    listMotionFull.clear();
    OS_OutputDebugString("Info | Leave clearListKXMotionFull.\n");
}

void CKXDataUnit::drawKXMotionFullByPTS(void* /*display*/, void* window, uint32_t frameNo,
                                        uint32_t pts) {
    OS_OutputDebugString("Info | Enter drawKXMotionFullByPTS.\n");
    if (stTypeSetting[kTypeIndexMotion].enable() != 1 || pDrawer == nullptr) return;
    ZR_Guard guard(&mutexMotion);

    __KX_RECT windowRect = {};
    pDrawer->GetDrawWindowRect(window, &windowRect);
    const float sx = (windowRect.right - windowRect.left) / kMotionSpace;
    const float sy = (windowRect.bottom - windowRect.top) / kMotionSpace;

    const RV_KX_MOTION_FULL* chosen = nearestMotion(listMotionFull, frameNo, pts);
    if (chosen == nullptr) return;
    const KX_TYPE_SETTING& setting = stTypeSetting[kTypeIndexMotion];
    drawKXMotionFullData(*pDrawer, {setting.lineType(), setting.lineWidth()}, chosen->nRows,
                         chosen->nCols, chosen->pCells, sx, sy);
    OS_OutputDebugString("Info | Leave drawKXMotionFullByPTS.\n");
}
