/*
 * Lays one input's records out in heap blocks whose size matches the length reported, and hands
 * out zeroed blocks that live as long as their HostMemory.
 */
#include "host_memory.h"

#include <climits>

HostBuffer::HostBuffer(FuzzReader& in, const void* records, size_t recordSize, size_t count) {
    const size_t whole = recordSize * count;
    const uint8_t layout = in.byte();
    size_t kept = whole;
    switch (layout & 3) {
        // Cuts 1 to recordSize - 1 bytes, so the length is no longer a multiple of the record
        // size: two records of 24 bytes leave 25 to 47. An empty buffer stays empty.
        case 1: kept = whole == 0 ? 0 : whole - 1 - in.byte() % (recordSize - 1); break;  // short
        case 2:  // negative
            length_ = (layout & 0x40) != 0 ? INT_MIN : -static_cast<int>(whole) - (layout >> 7);
            break;
        default: break;
    }
    if ((layout & 3) != 2) length_ = static_cast<int>(kept);
    const size_t shift = (layout & 4) != 0 ? 1 : 0;
    storage_.reset(new uint8_t[kept + shift]);
    if (kept != 0) std::memcpy(storage_.get() + shift, records, kept);
    // A null pointer keeps the full length beside it, so the two disagree.
    data_ = (layout & 3) == 3 && (layout & 8) != 0 ? nullptr : storage_.get() + shift;
}

size_t HostBuffer::records(size_t recordSize) const {
    if (data_ == nullptr || length_ <= 0 || static_cast<size_t>(length_) % recordSize != 0)
        return 0;
    return static_cast<size_t>(length_) / recordSize;
}

uint8_t* HostMemory::allocate(size_t size) {
    blocks_.emplace_back(new uint8_t[size == 0 ? 1 : size]());
    return blocks_.back().get();
}
