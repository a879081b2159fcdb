#pragma once

// One recording's file and the thread that writes it. Calling threads append finished records
// to a pending buffer; the writer takes the buffer whole, seals each record with its CRC and
// writes it out. The bound is kept at append time, so the file holds exactly the records accepted
// before it, and a write that fails stops everything after it.

#include "recording/recording_format.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recording {

enum class RecorderState : uint32_t { Off = 0, On = 1, Full = 2, Failed = 3 };

struct RecorderStatus {
    RecorderState state = RecorderState::Off;
    uint64_t calls = 0;
    uint64_t bytes = 0;
};

class SessionRecorder {
public:
    // The pending buffer a writer may fall behind by before the recording ends.
    static constexpr size_t kMaxPending = 64u << 20;

    // Opens (creates or empties) the file; false when it cannot be. `onEnd` runs on the writer
    // thread when the recording ends by itself (its bound, a failure), so that calls stop coming.
    bool open(const std::string& path, uint64_t bound, uint64_t startUnixMicros,
              void (*onEnd)());
    ~SessionRecorder();

    // Takes a finished record; false once the recording takes no more.
    bool append(const std::vector<uint8_t>& record);
    // Writes everything accepted and the End record, closes the file, ends the thread.
    void finish(EndReason reason);
    RecorderStatus status() const;
    const std::string& path() const { return path_; }

private:
    void run();
    // Fills in each record's CRC and writes the buffer; false on a failed write.
    bool writeOut(std::vector<uint8_t>& bytes);
    void fail(const char* why);
    void endAtBound();  // under mutex_

    std::string path_;
    int fd_ = -1;
    uint64_t bound_ = 0;
    void (*onEnd_)() = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<uint8_t> pending_;
    uint64_t accepted_ = 0;  // bytes taken into the file, header included
    uint64_t calls_ = 0;
    RecorderState state_ = RecorderState::Off;
    bool accepting_ = false;
    bool stopping_ = false;
    EndReason endReason_ = EndReason::HostStopped;
    bool headerWritten_ = false;  // the writer's own
    std::thread writer_;
};

}  // namespace recording
