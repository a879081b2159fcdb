#pragma once

#include "kestrix.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A grid as the store keeps it: the host's record with the store's own cells, and the rows that
// hold a moving cell, found once at input so that a draw looks at those rows only. Shared between
// the store and the draws that picked it, and freed by the last of them.
struct CKXStoredGrid : RV_KX_MOTION_FULL {
    std::vector<int32_t> movingRows;  // ascending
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

    // A record with its own copy of the cells, and its release. No copy is made of a grid that
    // cannot be drawn, of an empty one, nor when memory runs out.
    static void makeCopyOfKXMotionFull(RV_KX_MOTION_FULL*& destination,
                                       const RV_KX_MOTION_FULL* source);
    static void deleteMotionFull(RV_KX_MOTION_FULL*& record);
    // The stored form of a copy made by makeCopyOfKXMotionFull, which it takes over; null (and
    // the copy released) when memory runs out.
    static CKXStoredGridRef makeStoredGrid(RV_KX_MOTION_FULL*& copy);

private:
    using Lock = std::lock_guard<std::mutex>;

    // These run with the lock held, as the Lock argument shows.
    void updateListKXMotionFullByPTS(const Lock&, const RV_KX_MOTION_FULL* record);
    void clearListKXMotionFullByPTS(const Lock&, uint32_t frameNo, int32_t maxAge);

    // Guards list_; held only while it is read or changed.
    mutable std::mutex mutex_;
    MotionList list_;
};
