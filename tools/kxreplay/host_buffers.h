#pragma once

// A recorded call's arguments rebuilt as the host handed them: input records whose payload and
// cell pointers point at the recorded bytes, option records whose paths, shapes, points and
// labels do. The buffers live as long as the object.

#include "recording_file.h"

#include <cstdint>
#include <vector>

class HostBuffers {
public:
    // KX_InputCommonData's buffer; null when the host passed none.
    explicit HostBuffers(const kxrec::Call& input);
    const void* input() const { return inputNull_ ? nullptr : records_.data(); }

    // KX_Ioctl's record, or null.
    static HostBuffers forIoctl(const kxrec::Call& ioctl);
    void* ioctl() { return inputNull_ ? nullptr : records_.data(); }

private:
    HostBuffers() = default;
    void pointShapesAtBlobs(const kxrec::Call& call);

    bool inputNull_ = false;
    std::vector<uint8_t> records_;
    std::vector<std::vector<uint8_t>> pieces_;  // payloads, cells, shapes, points
    // A path, labels, each ended by a zero byte; held in vectors, whose bytes stay where they are
    // when the object moves.
    std::vector<std::vector<char>> strings_;
    const char* keepString(const kxrec::Blob& blob);
};
