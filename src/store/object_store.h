#pragma once

#include "kestrix.h"
#include "store/frame_objects.h"
#include "store/frame_tracking.h"
#include "store/object_key.h"
#include "store/report_stamps.h"
#include "store/stored_object.h"
#include "log/os_log.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Entries oldest first (store/stored_object.h).
using IntlHistory = IntlEntries;
using GoodsBatch = IntlEntries;
using IntlHistories = std::map<ObjectKey, IntlHistory>;
using GoodsBatches = std::map<int32_t, GoodsBatch>;

// The intelligent objects of one port: a history per object, filed under its key, and the goods
// batches, one per input frame number. Every record is the store's own copy.
class CKXObjectStore {
public:
    CKXObjectStore() = default;
    ~CKXObjectStore();
    CKXObjectStore(const CKXObjectStore&) = delete;
    CKXObjectStore& operator=(const CKXObjectStore&) = delete;

    // Ages the store to the input frame number, then files the buffer's records: all of them in
    // one goods batch when the first is goods, otherwise each in its object's history.
    int parseKXIfAttriByPTS(const uint8_t* buffer, int length, int frameNo);
    // Notes that the analyser's report of the frame is complete for the classes of the mask
    // (KX_REPORT_* bits), whether or not any object of them was input for it.
    void noteCompleteReport(uint32_t classMask, uint32_t frameNo, uint32_t pts);
    // Drops the histories and the reports.
    void clearAllMapListKXIfAttri();
    void clearAllGoodsBatches();

    // Copies into `frame` what is drawn of the frame, in drawing order: of every history its entry
    // nearest to the PTS, or when there are no histories the goods batch nearest to it. With
    // tracking.interpolate, a history with entries either side of the PTS gives the nearer one
    // with the box interpolated between them in its copy; the stored entries stay as they are.
    // With tracking.completeReports, a face, vehicle or body gives its entry of its class's
    // report in force (interpolated towards its entry of the next report), or nothing.
    void selectFrameObjects(uint32_t frameNo, uint32_t pts, CKXFrameObjects& frame,
                            const FrameTracking& tracking = FrameTracking{}) const;

    // Calls visit(histories, goodsBatches) with the store locked, for checks of what it holds.
    template <typename Visit>
    void inspect(Visit&& visit) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        visit(static_cast<const IntlHistories&>(histories_),
              static_cast<const GoodsBatches&>(goodsBatches_));
    }

    // Appends a copy of the record, with its own copy of the payload, at the back of the entries;
    // true when it did. No copy is made of a null record or a drawn class without a payload, nor
    // when memory runs out: the entries stay as they were.
    static bool makeCopyOfKXIfData(IntlEntries& destination, const RV_KX_INTL_OBJECT* source);
    // Drops the oldest entry, envelope and payload together (its room is kept for the next entry,
    // see IntlEntries); with none, it only logs.
    static void deleteKXIfAttri(IntlEntries& entries);

    // Object keys as text: "<class>.<object id>". The store keys by ObjectKey and never makes
    // nor parses these; they are kept because the store's interface lists them, for callers that
    // take a key apart. Only the tests and the fuzz checks call them today.
    static std::string GenerateObjectKey(int objectID, int classID);
    static int GetObjectIDFromObjectKey(const std::string& key);
    static int GetClassIDFromObjectKey(const std::string& key);
    static bool IsObjectKeyValid(const std::string& key);

private:
    using Lock = std::lock_guard<std::mutex>;

    // These run with the lock held, as the Lock argument shows.
    void updateListKXIfAttriByPTS(const Lock&, IntlHistory& history,
                                  const RV_KX_INTL_OBJECT* object);
    void clearMapListKXIfAttriByPTS(const Lock&, uint32_t frameNo, int32_t maxAge);
    void ageGoodsBatches(const Lock&, uint32_t inputFrame);
    void storeGoodsBuffer(const Lock&, const uint8_t* buffer, int count, int frameNo);
    void storeInHistories(const Lock&, const uint8_t* buffer, int count, uint32_t inputFrame);
    void limitObjects(const Lock&, uint32_t inputFrame, size_t keep);
    // The place in held_ of the object's history, added empty when there is none; throws
    // std::bad_alloc, with nothing added, when memory runs out.
    size_t heldPlace(const Lock&, const ObjectKey& key);
    // Releases the history at that place in held_, with its entries.
    void dropHeld(const Lock&, size_t place);

    void selectReported(const Lock&, uint32_t frameNo, uint32_t pts,
                        const FrameTracking& tracking, CKXFrameObjects& frame) const;

    // A history as every input looks at it: its newest entry's frame number, which ages it.
    struct HeldObject {
        uint32_t newestFrame;
        IntlHistories::iterator history;
    };

    // Guards what follows; held only while it is read or changed.
    mutable std::mutex mutex_;
    // In key order, the order objects are drawn in.
    IntlHistories histories_;
    // The same histories packed in no order, for ageing them at every input without walking the
    // map, and where each key's is, for filing a record without searching it.
    std::vector<HeldObject> held_;
    std::unordered_map<ObjectKey, size_t, ObjectKeyHash> heldPlaces_;
    GoodsBatches goodsBatches_;
    ReportStamps reports_;
    WarningGate warnings_;
};
