#pragma once

#include "kestrix.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A grid as the store keeps it: the host's record with the store's own copy of the cells, which
// pCells points at (null while it has none), and the rows that hold a moving cell, found with the
// copy so that a draw looks at those rows only. Never copied: a draw reads the stored grid in
// place, shared with the store, and the last of them frees it.
class CKXStoredGrid : public RV_KX_MOTION_FULL {
public:
    // The record's stamps and size, without its cells.
    explicit CKXStoredGrid(const RV_KX_MOTION_FULL& source);
    CKXStoredGrid(const CKXStoredGrid&) = delete;
    CKXStoredGrid& operator=(const CKXStoredGrid&) = delete;

    // Takes a copy of the first `count` cells; throws std::bad_alloc, with no cells taken, when
    // memory runs out.
    void copyCells(const uint8_t* cells, size_t count);
    // Lists the rows holding a cell of value 1; throws std::bad_alloc, with none listed, when
    // memory runs out.
    void findMovingRows();

    std::vector<int32_t> movingRows;  // ascending

private:
    std::vector<uint8_t> cells_;
};
using CKXStoredGridRef = std::shared_ptr<const CKXStoredGrid>;

// Oldest entry at the front, newest at the back.
using MotionList = std::deque<CKXStoredGridRef>;

// The motion grids of one port, each the store's own copy.
class CKXMotionStore {
public:
    CKXMotionStore() = default;
    ~CKXMotionStore();
    CKXMotionStore(const CKXMotionStore&) = delete;
    CKXMotionStore& operator=(const CKXMotionStore&) = delete;

    // Ages the list to the input frame number, then stores the buffer's grids in buffer order.
    int parseKXMotionFullByPTS(const uint8_t* buffer, int length, int frameNo);
    // Drops every grid maxAge or more frames behind frameNo; each entry ages by itself.
    void clearListKXMotionFullByPTS(uint32_t frameNo, int32_t maxAge);
    void clearListKXMotionFull();

    // The stored grid nearest to the PTS within the frame window, shared: it stays whole while
    // the caller draws it, whatever input comes meanwhile. Null when none matches.
    CKXStoredGridRef pickNearestGrid(uint32_t frameNo, uint32_t pts) const;

    // Calls visit(list) with the store locked, for checks of what it holds.
    template <typename Visit>
    void inspect(Visit&& visit) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        visit(static_cast<const MotionList&>(list_));
    }

    // The stored form of a record: its own copy of the cells with their moving rows, released
    // through deleteMotionFull by the last to hold it. Null for a grid that cannot be drawn or an
    // empty one, or when memory runs out.
    static CKXStoredGridRef makeCopyOfKXMotionFull(const RV_KX_MOTION_FULL* source);
    // The release of every copy, cells and all, with its log lines (only those for null).
    static void deleteMotionFull(const CKXStoredGrid* grid);

private:
    using Lock = std::lock_guard<std::mutex>;

    // These run with the lock held, as the Lock argument shows.
    void updateListKXMotionFullByPTS(const Lock&, const RV_KX_MOTION_FULL* record);
    void clearListKXMotionFullByPTS(const Lock&, uint32_t frameNo, int32_t maxAge);

    // Guards list_; held only while it is read or changed.
    mutable std::mutex mutex_;
    MotionList list_;
};
