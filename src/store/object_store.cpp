#include "store/object_store.h"

#include "log/os_log.h"
#include "store/intl_limits.h"
#include "timeline/frame_age.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One release, with its log line, per entry.
void releaseEntries(IntlEntries& entries) {
    while (!entries.empty()) CKXObjectStore::deleteKXIfAttri(entries);
}

// The host's buffer need not be aligned for the envelope, so each record is read by copy.
RV_KX_INTL_OBJECT readRecord(const uint8_t* buffer, int index) {
    RV_KX_INTL_OBJECT record;
    std::memcpy(&record, buffer + static_cast<size_t>(index) * sizeof record, sizeof record);
    return record;
}

// Drops the oldest record, and with it the rest of its buffer, so that a goods record still leads
// the batch as the selection expects.
void dropOldestGoods(GoodsBatch& batch) {
    CKXObjectStore::deleteKXIfAttri(batch);
    while (!batch.empty() && batch.front().byClassID != INTL_CLASS_GOODS)
        CKXObjectStore::deleteKXIfAttri(batch);
}

void appendToGoodsBatch(GoodsBatch& batch, const RV_KX_INTL_OBJECT& record) {
    // Records behind a leading goods record that could not be stored go with it, as in
    // dropOldestGoods: a batch led by another class would hide every batch from the selection.
    if (batch.empty() && record.byClassID != INTL_CLASS_GOODS) return;
    while (batch.size() >= kGoodsBatchLimit) dropOldestGoods(batch);
    CKXObjectStore::makeCopyOfKXIfData(batch, &record);
}

}  // namespace

// The port empties its stores itself, with their log lines, before they go.
CKXObjectStore::~CKXObjectStore() {
    for (auto& entry : histories_) releaseEntries(entry.second);
    for (auto& entry : goodsBatches_) releaseEntries(entry.second);
}

namespace {

// Entries are written past the cache: ordered before the lock lets another thread in.
struct PublishOnLeaving {
    ~PublishOnLeaving() { IntlEntries::publishWrites(); }
};

}  // namespace

int CKXObjectStore::parseKXIfAttriByPTS(const uint8_t* buffer, int length, int frameNo) {
    OS_OutputDebugString("Info | Enter parseKXIfAttriByPTS.\n");
    const Lock lock(mutex_);
    const PublishOnLeaving publish;
    const uint32_t inputFrame = static_cast<uint32_t>(frameNo);
    clearMapListKXIfAttriByPTS(lock, inputFrame, kIntlMaxAge);
    ageGoodsBatches(lock, inputFrame);
    reports_.age(inputFrame, kIntlMaxAge);

    if (buffer == nullptr || (length & 31) != 0) return -1;
    const int count = length / static_cast<int>(sizeof(RV_KX_INTL_OBJECT));
    if (count <= 0) return 0;

    if (readRecord(buffer, 0).byClassID == INTL_CLASS_GOODS)
        storeGoodsBuffer(lock, buffer, count, frameNo);
    else
        storeInHistories(lock, buffer, count, inputFrame);
    limitObjects(lock, inputFrame, kObjectLimit);
    return 0;
}

void CKXObjectStore::updateListKXIfAttriByPTS(const Lock&, IntlHistory& history,
                                              const RV_KX_INTL_OBJECT* object) {
    OS_OutputDebugString("Info | Enter updateListKXIfAttriByPTS.\n");
    if (object == nullptr) return;
    if (history.holdsStamp(object->nFrameNo, object->nPTS)) return;

    while (history.size() >= kHistoryLimit) deleteKXIfAttri(history);
    makeCopyOfKXIfData(history, object);
}

void CKXObjectStore::clearMapListKXIfAttriByPTS(const Lock& lock, uint32_t frameNo, int32_t maxAge) {
    OS_OutputDebugString("Info | Enter clearMapListKXIfAttriByPTS.\n");
    // No history is left empty by an input, so each has a newest entry.
    for (size_t place = 0; place < held_.size();) {
        if (objectAged(frameNo, held_[place].newestFrame, static_cast<uint32_t>(maxAge)))
            dropHeld(lock, place);  // the last one moves to this place
        else
            ++place;
    }
    OS_OutputDebugString("Info | Leave clearMapListKXIfAttriByPTS.\n");
}

// The same rule as the histories', on the batch's input frame number.
void CKXObjectStore::ageGoodsBatches(const Lock&, uint32_t inputFrame) {
    for (auto it = goodsBatches_.begin(); it != goodsBatches_.end();) {
        if (objectAged(inputFrame, static_cast<uint32_t>(it->first), kIntlMaxAge)) {
            releaseEntries(it->second);
            it = goodsBatches_.erase(it);
        } else {
            ++it;
        }
    }
}

void CKXObjectStore::storeGoodsBuffer(const Lock&, const uint8_t* buffer, int count, int frameNo) {
    auto batch = goodsBatches_.end();
    try {
        batch = goodsBatches_.try_emplace(frameNo).first;
    } catch (...) {
        return;
    }
    for (int i = 0; i < count; ++i) appendToGoodsBatch(batch->second, readRecord(buffer, i));
    // An empty batch would hide the others from the selection.
    if (batch->second.empty()) goodsBatches_.erase(batch);
}

void CKXObjectStore::storeInHistories(const Lock& lock, const uint8_t* buffer, int count,
                                      uint32_t inputFrame) {
    for (int i = 0; i < count; ++i) {
        const RV_KX_INTL_OBJECT record = readRecord(buffer, i);
        try {
            const size_t place = heldPlace(lock, ObjectKey{record.byClassID, record.nObjectID});
            IntlHistory& history = held_[place].history->second;
            updateListKXIfAttriByPTS(lock, history, &record);
            // A rejected record (a drawn class without its payload) or a failed copy leaves no
            // history behind: it would count as an object held.
            if (history.empty()) {
                dropHeld(lock, place);
            } else {
                held_[place].newestFrame = history.newestFrame();
                // The entry's frame is a report of its class, for a host whose reports are
                // complete.
                const int reported = intlClassFigures(record.byClassID).reportIndex;
                if (reported >= 0) reports_.note(1u << reported, record.nFrameNo, record.nPTS);
            }
        } catch (...) {
            // Out of memory for the history: this record is skipped.
        }
        if (histories_.size() > kObjectLimit + kObjectLimitSlack)
            limitObjects(lock, inputFrame, kObjectLimit);
    }
}

void CKXObjectStore::limitObjects(const Lock& lock, uint32_t inputFrame, size_t keep) {
    if (held_.size() <= keep) return;
    auto age = [inputFrame](const HeldObject& object) { return inputFrame - object.newestFrame; };
    try {
        std::vector<HeldObject> objects(held_);
        const size_t drop = objects.size() - keep;
        // Older first, then by key: which objects go does not depend on the order of the input.
        std::nth_element(objects.begin(), objects.begin() + static_cast<ptrdiff_t>(drop - 1),
                         objects.end(), [&](const HeldObject& a, const HeldObject& b) {
                             const uint32_t ageA = age(a), ageB = age(b);
                             return ageA != ageB ? ageA > ageB
                                                 : a.history->first < b.history->first;
                         });
        for (size_t i = 0; i < drop; ++i)
            dropHeld(lock, heldPlaces_.find(objects[i].history->first)->second);
        OS_Warn(warnings_, WarningKind::ObjectsOverLimit, LogAudience::Established,
                "Warn | %zu objects over the limit of %zu dropped, oldest first.\n", drop, keep);
    } catch (...) {
        // Out of memory for the list: the store is cut back at a later input.
    }
}

size_t CKXObjectStore::heldPlace(const Lock&, const ObjectKey& key) {
    const auto found = heldPlaces_.find(key);
    if (found != heldPlaces_.end()) return found->second;
    if (held_.size() == held_.capacity()) held_.reserve(std::max<size_t>(64, 2 * held_.capacity()));
    const auto history = histories_.try_emplace(key).first;
    // Room for a full history at once, so that a full one puts each new entry where it dropped
    // the oldest; should that fail, the history grows as it fills.
    history->second.reserve(kHistoryLimit);
    try {
        heldPlaces_.emplace(key, held_.size());
    } catch (...) {
        histories_.erase(history);
        throw;
    }
    held_.push_back(HeldObject{0, history});
    return held_.size() - 1;
}

void CKXObjectStore::dropHeld(const Lock&, size_t place) {
    const IntlHistories::iterator history = held_[place].history;
    releaseEntries(history->second);
    heldPlaces_.erase(history->first);
    histories_.erase(history);
    if (place + 1 != held_.size()) {
        held_[place] = held_.back();
        heldPlaces_.find(held_[place].history->first)->second = place;
    }
    held_.pop_back();
}

void CKXObjectStore::noteCompleteReport(uint32_t classMask, uint32_t frameNo, uint32_t pts) {
    const Lock lock(mutex_);
    reports_.age(frameNo, kIntlMaxAge);
    try {
        reports_.note(classMask & ReportStamps::kAllClasses, frameNo, pts & 0xFFFF);
    } catch (const std::bad_alloc&) {
        // Not kept: the frame shows the report before it, as if this one had not come.
    }
}

void CKXObjectStore::clearAllMapListKXIfAttri() {
    OS_OutputDebugString("Info | Enter clearAllMapListKXIfAttri.\n");
    const Lock lock(mutex_);
    for (auto& entry : histories_) releaseEntries(entry.second);
    histories_.clear();
    held_.clear();
    heldPlaces_.clear();
    reports_.clear();
    OS_OutputDebugString("Info | Leave clearAllMapListKXIfAttri.\n");
}

void CKXObjectStore::clearAllGoodsBatches() {
    const Lock lock(mutex_);
    for (auto& entry : goodsBatches_) releaseEntries(entry.second);
    goodsBatches_.clear();
}
