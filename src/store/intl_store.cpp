#include "log/os_log.h"
#include "store/intl_limits.h"
#include "unit/kx_data_unit.h"

#include <cstring>

namespace {

using StoredEntries = std::deque<RV_KX_INTL_OBJECT*>;

// A stored frame number maxAge or more behind the input frame number is too old; the unsigned
// difference also catches one ahead of it, when the host's numbering went back or restarted.
bool isAged(uint32_t inputFrame, uint32_t storedFrame, int32_t maxAge) {
    return inputFrame - storedFrame >= static_cast<uint32_t>(maxAge);
}

void releaseEntries(CKXDataUnit& unit, StoredEntries& entries) {
    for (auto& entry : entries) unit.deleteKXIfAttri(entry);
    entries.clear();
}

void releaseFront(CKXDataUnit& unit, StoredEntries& entries) {
    unit.deleteKXIfAttri(entries.front());
    entries.pop_front();
}

// A copy that cannot be filed is released, never leaked.
void appendOrRelease(CKXDataUnit& unit, StoredEntries& entries, RV_KX_INTL_OBJECT* copy) {
    if (copy == nullptr) return;
    try {
        entries.push_back(copy);
    } catch (...) {
        unit.deleteKXIfAttri(copy);
    }
}

// The host's buffer need not be aligned for the envelope, so each record is read by copy.
RV_KX_INTL_OBJECT readRecord(const uint8_t* buffer, int index) {
    RV_KX_INTL_OBJECT record;
    std::memcpy(&record, buffer + static_cast<size_t>(index) * sizeof record, sizeof record);
    return record;
}

void ageGoodsBatches(CKXDataUnit& unit, uint32_t inputFrame) {
    auto& batches = unit.mapGoodsByPTS;
    for (auto it = batches.begin(); it != batches.end();) {
        if (isAged(inputFrame, static_cast<uint32_t>(it->first), kIntlMaxAge)) {
            releaseEntries(unit, it->second);
            it = batches.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops the oldest record, and with it the rest of its buffer, so that a goods record still leads
// the batch as drawing expects.
void dropOldestGoods(CKXDataUnit& unit, GoodsBatch& batch) {
    releaseFront(unit, batch);
    while (!batch.empty() && batch.front()->byClassID != INTL_CLASS_GOODS)
        releaseFront(unit, batch);
}

void appendToGoodsBatch(CKXDataUnit& unit, GoodsBatch& batch, const RV_KX_INTL_OBJECT& record) {
    // Records behind a leading goods record that could not be stored go with it, as in
    // dropOldestGoods: a batch led by another class would hide every batch from drawing.
    if (batch.empty() && record.byClassID != INTL_CLASS_GOODS) return;
    while (batch.size() >= kGoodsBatchLimit) dropOldestGoods(unit, batch);
    RV_KX_INTL_OBJECT* copy = nullptr;
    unit.makeCopyOfKXIfData(copy, &record);
    appendOrRelease(unit, batch, copy);
}

void storeGoodsBuffer(CKXDataUnit& unit, const uint8_t* buffer, int count, int frameNo) {
    auto& batches = unit.mapGoodsByPTS;
    auto batch = batches.end();
    try {
        batch = batches.try_emplace(frameNo).first;
    } catch (...) {
        return;
    }
    for (int i = 0; i < count; ++i) appendToGoodsBatch(unit, batch->second, readRecord(buffer, i));
    // An empty batch would hide the others from drawing.
    if (batch->second.empty()) batches.erase(batch);
}

void storeInHistories(CKXDataUnit& unit, const uint8_t* buffer, int count) {
    for (int i = 0; i < count; ++i) {
        const RV_KX_INTL_OBJECT record = readRecord(buffer, i);
        try {
            IntlHistory& history = unit.mapIntlByKey[CKXDataUnit::GenerateObjectKey(
                record.nObjectID, record.byClassID)];
            unit.updateListKXIfAttriByPTS(history, &record);
        } catch (...) {
            // Out of memory for the key or its history: this record is skipped.
        }
    }
}

}  // namespace

int CKXDataUnit::parseKXIfAttriByPTS(const uint8_t* buffer, int length, int frameNo) {
    OS_OutputDebugString("Info | Enter parseKXIfAttriByPTS.\n");
    ZR_Guard guard(&mutexIntl);
    const uint32_t inputFrame = static_cast<uint32_t>(frameNo);
    clearMapListKXIfAttriByPTS(inputFrame, kIntlMaxAge);
    ageGoodsBatches(*this, inputFrame);

    if (buffer == nullptr || (length & 31) != 0) return -1;
    const int count = length / static_cast<int>(sizeof(RV_KX_INTL_OBJECT));
    if (count <= 0) return 0;

    if (readRecord(buffer, 0).byClassID == INTL_CLASS_GOODS)
        storeGoodsBuffer(*this, buffer, count, frameNo);
    else
        storeInHistories(*this, buffer, count);
    return 0;
}

void CKXDataUnit::updateListKXIfAttriByPTS(IntlHistory& history, const RV_KX_INTL_OBJECT* object) {
    OS_OutputDebugString("Info | Enter updateListKXIfAttriByPTS.\n");
    if (object == nullptr) return;
    for (const RV_KX_INTL_OBJECT* entry : history)
        if (entry->nFrameNo == object->nFrameNo && entry->nPTS == object->nPTS) return;

    while (history.size() >= kHistoryLimit) releaseFront(*this, history);
    RV_KX_INTL_OBJECT* copy = nullptr;
    makeCopyOfKXIfData(copy, object);
    appendOrRelease(*this, history, copy);
}

void CKXDataUnit::clearMapListKXIfAttriByPTS(uint32_t frameNo, int32_t maxAge) {
    OS_OutputDebugString("Info | Enter clearMapListKXIfAttriByPTS.\n");
    for (auto it = mapIntlByKey.begin(); it != mapIntlByKey.end();) {
        IntlHistory& history = it->second;
        if (history.empty() || isAged(frameNo, history.back()->nFrameNo, maxAge)) {
            releaseEntries(*this, history);
            it = mapIntlByKey.erase(it);
        } else {
            ++it;
        }
    }
    OS_OutputDebugString("Info | Leave clearMapListKXIfAttriByPTS.\n");
}

void CKXDataUnit::clearAllMapListKXIfAttri() {
    OS_OutputDebugString("Info | Enter clearAllMapListKXIfAttri.\n");
    ZR_Guard guard(&mutexIntl);
    for (auto& entry : mapIntlByKey) releaseEntries(*this, entry.second);
    mapIntlByKey.clear();
    OS_OutputDebugString("Info | Leave clearAllMapListKXIfAttri.\n");
}

void CKXDataUnit::clearAllGoodsBatches() {
    ZR_Guard guard(&mutexIntl);
    for (auto& entry : mapGoodsByPTS) releaseEntries(*this, entry.second);
    mapGoodsByPTS.clear();
}
