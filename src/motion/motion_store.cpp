#include "log/os_log.h"
#include "motion/motion_grid.h"
#include "unit/kx_data_unit.h"

#include <cstring>

namespace {

bool holdsSameFrame(const MotionList& list, const RV_KX_MOTION_FULL& record) {
    for (const RV_KX_MOTION_FULL* entry : list)
        if (entry->nFrameNo == record.nFrameNo && entry->nPTS == record.nPTS) return true;
    return false;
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
