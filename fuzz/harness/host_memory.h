#pragma once

#include "fuzz_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// A host input buffer: the records back to back in memory of exactly the length handed over
// (reads past it are caught), now and then shifted off alignment, cut short, negative or null.
class HostBuffer {
public:
    HostBuffer(FuzzReader& in, const void* records, size_t recordSize, size_t count);
    const void* data() const { return data_; }
    int length() const { return length_; }
    // How many whole records of this size the library may read from it: all or none.
    size_t records(size_t recordSize) const;

private:
    std::unique_ptr<uint8_t[]> storage_;
    const void* data_ = nullptr;
    int length_ = 0;
};

// Memory owned by the harness for one input: payloads and cells exactly as large as asked.
class HostMemory {
public:
    uint8_t* allocate(size_t size);
    template <typename Record>
    void* copyOf(const Record& record) {
        uint8_t* block = allocate(sizeof record);
        std::memcpy(block, &record, sizeof record);
        return block;
    }

private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};
