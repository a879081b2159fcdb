#pragma once

#include "kestrix.h"
#include "store/box_interpolation.h"
#include "store/stored_object.h"

#include <cstddef>
#include <vector>

// One place on an object's path: its box at an entry of its history, with the entry's stamps, or
// the box the frame drew between two entries (interpolated; the drawn frame's stamps).
struct ObjectPathPoint {
    IntlBox box;  // analysis units, y down, as the payload's
    uint32_t frameNo;
    uint32_t pts;
    bool interpolated;
    // Where the object stands (the middle of its box's lower side) and its box's centre.
    int32_t bottomX() const { return box.cx; }
    int32_t bottomY() const { return static_cast<int32_t>(box.cy) + box.hh; }
    int32_t centreX() const { return box.cx; }
    int32_t centreY() const { return box.cy; }
};

// An object's path, oldest first: its history's entries up to the drawn one, then the drawn box
// when it lies between two entries. Valid until the frame objects are next filled.
struct ObjectPathView {
    const ObjectPathPoint* points = nullptr;
    size_t count = 0;
    const ObjectPathPoint* begin() const { return points; }
    const ObjectPathPoint* end() const { return points + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const ObjectPathPoint& operator[](size_t index) const { return points[index]; }
    const ObjectPathPoint& back() const { return points[count - 1]; }
};

// The objects a store chose for one frame, copied out of it so that they are drawn without its
// lock: each envelope with its own copy of the payload, which the envelope's pObject points at
// (null for a class without one). The caller keeps it from frame to frame: once its storage has
// grown to the largest frame, filling it allocates nothing.
class CKXFrameObjects {
public:
    void clear() {
        objects_.clear();
        paths_.clear();
        pathPoints_.clear();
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

    // The path of the object added last: begun empty, then its points oldest first. Both throw
    // std::bad_alloc when the storage must grow and cannot; a path is then shorter or missing.
    void beginPath() {
        pathPoints_.reserve(kPathPointsAtFirst);
        paths_.resize(objects_.size(), Path{pathPoints_.size(), 0});
        paths_.back() = Path{pathPoints_.size(), 0};
    }
    void addPathPoint(const ObjectPathPoint& point) {
        pathPoints_.push_back(point);
        ++paths_.back().count;
    }
    // The object's path; empty when the selection was not asked for paths, or the object has
    // none (a goods batch's records).
    ObjectPathView path(size_t index) const {
        if (index >= paths_.size()) return {};
        const Path& path = paths_[index];
        return {pathPoints_.data() + path.first, path.count};
    }

    size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // In the order added. The payload may be changed in place: it is the frame's own.
    RV_KX_INTL_OBJECT& operator[](size_t index) { return objects_[index]; }
    const RV_KX_INTL_OBJECT& operator[](size_t index) const { return objects_[index]; }

private:
    struct Path {
        size_t first;
        size_t count;
    };
    // Room for the paths of a few dozen objects, so that the first frames grow it rarely.
    static constexpr size_t kPathPointsAtFirst = 1024;

    std::vector<StoredIntlObject> objects_;
    // One a selected object up to the last with a path (empty paths for those before it without
    // one); their points in one vector.
    std::vector<Path> paths_;
    std::vector<ObjectPathPoint> pathPoints_;
    size_t historiesHeld_ = 0;
    bool fromGoodsBatch_ = false;
    bool goodsKeptByHistories_ = false;
    bool reportInForce_ = false;
};
