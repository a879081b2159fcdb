#pragma once

#include "kestrix.h"
#include "store/stored_object.h"

#include <cstddef>
#include <vector>

// The objects a store chose for one frame, copied out of it so that they are drawn without its
// lock: each envelope with its own copy of the payload, which the envelope's pObject points at
// (null for a class without one). The caller keeps it from frame to frame: once its storage has
// grown to the largest frame, filling it allocates nothing.
class CKXFrameObjects {
public:
    void clear() {
        objects_.clear();
        historiesHeld_ = 0;
        fromGoodsBatch_ = false;
        goodsKeptByHistories_ = false;
        reportInForce_ = false;
    }
    // What the selection saw: the histories it looked at, or that it took a goods batch.
    void noteHistories(size_t held) { historiesHeld_ = held; }
    void noteGoodsBatch() { fromGoodsBatch_ = true; }
    size_t historiesHeld() const { return historiesHeld_; }
    bool fromGoodsBatch() const { return fromGoodsBatch_; }
    // Goods batches are held, but histories exist, and only those are drawn.
    void noteGoodsKeptByHistories() { goodsKeptByHistories_ = true; }
    bool goodsKeptByHistories() const { return goodsKeptByHistories_; }
    // With complete reports, a report was in force: a frame showing nothing then is no fault.
    void noteReportInForce() { reportInForce_ = true; }
    bool reportInForce() const { return reportInForce_; }
    // Appends copies of the envelope and of its class's payload; throws std::bad_alloc when the
    // storage must grow and cannot.
    void add(const RV_KX_INTL_OBJECT& object) { objects_.emplace_back(object); }

    size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // In the order added. The payload may be changed in place: it is the frame's own.
    RV_KX_INTL_OBJECT& operator[](size_t index) { return objects_[index]; }
    const RV_KX_INTL_OBJECT& operator[](size_t index) const { return objects_[index]; }

private:
    std::vector<StoredIntlObject> objects_;
    size_t historiesHeld_ = 0;
    bool fromGoodsBatch_ = false;
    bool goodsKeptByHistories_ = false;
    bool reportInForce_ = false;
};
