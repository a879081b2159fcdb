#pragma once

#include "kestrix.h"

#include <cstdint>
#include <memory>
#include <vector>

// Colours the objects are drawn in, as the drawer makes them from the payload bytes.
constexpr uint32_t kObjectColour = 0x0000FF00;  // green

// Intelligent objects as a host hands them over: envelopes back to back, each pointing at its own
// payload of exactly its class's size. Payloads ask for the box alone, in green; slot k places the
// box in the k-th cell of a 6-wide grid over the picture.
class HostObjects {
public:
    HostObjects& add(uint8_t classID, int32_t id, uint32_t frameNo, uint32_t pts);
    // An envelope whose pObject is the given pointer (null, or memory the library must not read).
    HostObjects& addRaw(uint8_t classID, int32_t id, uint32_t frameNo, uint32_t pts,
                        void* payload);

    RV_KX_INTL_OBJECT& envelope(size_t index) { return records_.at(index); }
    template <typename Record>
    Record& payload(size_t index) {
        return *static_cast<Record*>(records_.at(index).pObject);
    }

    const void* data() const { return records_.data(); }
    int length() const { return static_cast<int>(records_.size() * sizeof(RV_KX_INTL_OBJECT)); }
    int input(int port, int frameNo) const;

private:
    std::vector<RV_KX_INTL_OBJECT> records_;
    std::vector<std::shared_ptr<void>> payloads_;
};

// Motion grids as a host hands them over, each owning its cells.
class HostGrids {
public:
    HostGrids& add(uint32_t frameNo, uint32_t pts, int32_t rows, int32_t cols,
                   std::vector<uint8_t> cells);
    // A record with the given cell pointer (null, or memory the library must not read).
    HostGrids& addRaw(uint32_t frameNo, uint32_t pts, int32_t rows, int32_t cols, uint8_t* cells);

    RV_KX_MOTION_FULL& record(size_t index) { return records_.at(index); }

    const void* data() const { return records_.data(); }
    int length() const { return static_cast<int>(records_.size() * sizeof(RV_KX_MOTION_FULL)); }
    int input(int port, int frameNo) const;

private:
    std::vector<RV_KX_MOTION_FULL> records_;
    std::vector<std::shared_ptr<std::vector<uint8_t>>> cells_;
};

// A host buffer of exactly `length` bytes, `offset` bytes past an aligned start, holding the first
// bytes of `source` (zeros beyond its `available` bytes): the library may read neither beyond the
// length nor assume alignment.
class ExactBuffer {
public:
    ExactBuffer(const void* source, size_t available, size_t length, size_t offset);
    const void* data() const { return storage_.get() + offset_; }

private:
    std::unique_ptr<uint8_t[]> storage_;
    size_t offset_;
};
