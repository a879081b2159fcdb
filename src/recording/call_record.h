#pragma once

// One call's record, built on the calling thread: the record header, then the function's
// arguments in the order docs/recording-format.md gives. Only plain copies are made here; the
// CRC is the writer's.

#include "kestrix.h"
#include "recording/recording_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace recording {

// When and where a call began: the time since the recording started, and the calling thread.
struct CallStart {
    uint64_t timeNs = 0;
    uint16_t thread = 0;
};

class CallRecord {
public:
    // Starts a record of `function`; its buffer is reused from the calling thread's last record.
    CallRecord(Function function, const CallStart& start);

    void put32(uint32_t value) { put(&value, sizeof value); }
    void putInt(int32_t value) { put(&value, sizeof value); }
    void put64(uint64_t value) { put(&value, sizeof value); }
    void putFloat(float value) { put(&value, sizeof value); }
    void put8(uint8_t value) { put(&value, 1); }
    void put(const void* bytes, size_t count);
    // A length and the bytes, or kNullBlob for a null pointer.
    void putBlob(const void* bytes, size_t count);
    // A string of at most `max` bytes, read no further than its end.
    void putString(const char* text, size_t max);

    // The finished record: its size and result filled in.
    const std::vector<uint8_t>& finish(int32_t result);

private:
    std::vector<uint8_t>& bytes_;
};

// The records of the calls with arguments beyond plain integers.
void putInput(CallRecord& record, int port, int type, const void* buffer, int length, int frameNo);
void putIoctl(CallRecord& record, int port, int command, const void* data, int length);
void putPen(CallRecord& record, int port, int type, int style, int width, __KX_COLOR color);

}  // namespace recording
