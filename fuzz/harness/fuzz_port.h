#pragma once

#include "fuzz_reader.h"

#include <cstdint>
#include <memory>
#include <vector>

// Where the harness draws: the host's X display and window with its GL context current, or nulls.
struct DrawTarget {
    void* display = nullptr;
    unsigned long window = 0;
};

// One port opened for one fuzz input and closed again after it. Frame numbers and PTS are drawn
// near two bases that move with every input, so stored records and drawn frames often match,
// with now and then an extreme value.
class FuzzPort {
public:
    FuzzPort(DrawTarget target, int dataType);
    ~FuzzPort();
    FuzzPort(const FuzzPort&) = delete;
    FuzzPort& operator=(const FuzzPort&) = delete;

    int port() const { return port_; }

    uint32_t frameStamp(FuzzReader& in);
    uint32_t ptsStamp(FuzzReader& in);
    // Moves both bases on, at times by more than the ageing limits.
    void advance(FuzzReader& in);

    // Runs the bytes as a sequence of operations, the target's input half of the time, else a
    // draw, a change of a setting or the dropping of stored data; then draws once more.
    void run(FuzzReader& in, void (*input)(FuzzReader&, FuzzPort&));
    // Hands the records over as the bytes say (length, start, now and then an unknown data type),
    // then checks the stores and draws the current frame.
    void input(FuzzReader& in, const void* records, size_t recordSize, size_t count);

private:
    void draw(FuzzReader& in);
    void drawCurrentFrame();
    void changeSetting(FuzzReader& in);
    void dropStored(FuzzReader& in);

    DrawTarget target_;
    int dataType_;
    int port_;
    uint32_t frameBase_ = 1000;
    uint32_t ptsBase_ = 65500;  // close to the 16-bit wrap
};

// A host input buffer: the records back to back in memory of exactly the length handed over
// (reads past it are caught), now and then shifted off alignment, cut short, negative or null.
class HostBuffer {
public:
    HostBuffer(FuzzReader& in, const void* records, size_t recordSize, size_t count);
    const void* data() const { return data_; }
    int length() const { return length_; }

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

// Aborts (a finding for the fuzzer) when the port's stores break one of their bounds or hold a
// record that could not be drawn safely.
void checkStoreInvariants(int port);
