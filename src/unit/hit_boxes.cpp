/*
 * Keeps the boxes of the last drawn frame where other threads can search them without a lock.
 * Boxes gather in a plain vector, publish copies them into atomic words between two steps of a
 * sequence count, and find repeats its search until that count is even and unchanged. The hit test
 * wraps this search in a checked record.
 */
#include "unit/hit_boxes.h"

#include "unit/versioned_record.h"

#include <algorithm>
#include <new>

// Boxes beyond kCapacity are dropped, which keeps publish within the slots it allocated.
void HitBoxes::add(const Box& box) {
    if (collected_.size() >= kCapacity) return;
    try {
        collected_.push_back(box);
    } catch (...) {
        // Out of memory: the box cannot be hit.
    }
}

void HitBoxes::publish() {
    // If the allocation fails, published_ stays null, find reports no hit, and the next publish
    // tries again.
    if (!slots_) {
        slots_.reset(new (std::nothrow) Slot[kCapacity]);
        if (!slots_) return;
        published_.store(slots_.get(), std::memory_order_release);
    }
    // As the frame stats: a reader that sees any new value also sees the odd count before it.
    const uint32_t start = sequence_.load(std::memory_order_relaxed);
    sequence_.store(start + 1, std::memory_order_relaxed);
    for (size_t i = 0; i < collected_.size(); ++i) {
        const Box& b = collected_[i];
        const int32_t words[kWords] = {static_cast<int32_t>(b.classId), b.objectId, b.left,
                                       b.top, b.right, b.bottom};
        for (int k = 0; k < kWords; ++k) slots_[i][k].store(words[k], std::memory_order_release);
    }
    count_.store(static_cast<uint32_t>(collected_.size()), std::memory_order_release);
    sequence_.store(start + 2, std::memory_order_release);
}

bool HitBoxes::find(int32_t x, int32_t y, Box* hit) const {
    const Slot* slots = published_.load(std::memory_order_acquire);
    if (slots == nullptr) return false;
    bool found;
    uint32_t before, after;
    do {
        found = false;
        before = sequence_.load(std::memory_order_acquire);
        const uint32_t count = std::min<uint32_t>(count_.load(std::memory_order_acquire), kCapacity);
        // Searches backwards, so where boxes overlap the one drawn last wins.
        for (uint32_t i = count; i-- > 0;) {
            int32_t w[kWords];
            for (int k = 0; k < kWords; ++k) w[k] = slots[i][k].load(std::memory_order_acquire);
            if (x < w[2] || x > w[4] || y < w[3] || y > w[5]) continue;
            *hit = {static_cast<uint32_t>(w[0]), w[1], w[2], w[3], w[4], w[5]};
            found = true;
            break;
        }
        // The acquire loads above keep this load after them. A discarded pass may already have
        // written *hit, so its contents count only when the result is true.
        after = sequence_.load(std::memory_order_relaxed);
    } while ((before & 1) != 0 || before != after);
    return found;
}

int runHitTest(const HitBoxes& boxes, void* data, int length) {
    KX_HIT_TEST record;
    const int status = readRecord(data, length, KX_HIT_TEST_SIZE_V1, &record);
    if (status != kIoctlDone) return status;
    KX_HIT_TEST answer{};
    answer.x = record.x;
    answer.y = record.y;
    HitBoxes::Box hit;
    if (boxes.find(record.x, record.y, &hit)) {
        answer.found = 1;
        answer.classId = hit.classId;
        answer.objectId = hit.objectId;
        answer.left = hit.left;
        answer.top = hit.top;
        answer.right = hit.right;
        answer.bottom = hit.bottom;
    }
    return writeRecord(data, length, KX_HIT_TEST_SIZE_V1, answer);
}
