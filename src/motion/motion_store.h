#pragma once

#include "kestrix.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// Oldest entry at the front, newest at the back.
using MotionList = std::deque<RV_KX_MOTION_FULL*>;

// The grid picked for one frame, copied out of the store so that it is drawn without its lock.
// The caller keeps it from frame to frame: the cells' storage grows to the largest grid and is
// reused after that.
struct CKXMotionGrid {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<uint8_t> cells;  // rows x cols bytes, row by row
};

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

    // Copies the stored grid nearest to the PTS within the frame window into `grid`; false when
    // none matches or its cells could not be copied.
    bool pickNearestGrid(uint32_t frameNo, uint32_t pts, CKXMotionGrid& grid) const;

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

private:
    using Lock = std::lock_guard<std::mutex>;

    // These run with the lock held, as the Lock argument shows.
    void updateListKXMotionFullByPTS(const Lock&, const RV_KX_MOTION_FULL* record);
    void clearListKXMotionFullByPTS(const Lock&, uint32_t frameNo, int32_t maxAge);

    // Guards list_; held only while it is read or changed.
    mutable std::mutex mutex_;
    MotionList list_;
};
