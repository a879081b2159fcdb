/*
 * Writes a recording to its file from a thread of its own. Callers append finished records to a
 * pending buffer under the mutex; the writer swaps that buffer out, fills in the CRCs and writes
 * with the mutex released, so a slow disk does not hold up a call. A recording ends through
 * finish, at its bound, on a failed write or when too much is pending. The first two close the
 * file with an End record.
 */
#include "recording/session_recorder.h"

#include "log/os_log.h"

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

// The writer wakes at this much pending data, or every kWriterPeriod: a draw appends without a
// wake-up call.
constexpr size_t kWakeBytes = 256u << 10;
constexpr auto kWriterPeriod = std::chrono::milliseconds(50);
// The header and the reason: 24 + 4 = 28 bytes.
constexpr uint32_t kEndRecordBytes = kRecordHeaderBytes + 4;

// Magic at 0, version at 8, header size at 10, bound at 16 and start time at 24, which makes 32
// bytes. Bytes 12 to 15 stay zero.
std::vector<uint8_t> fileHeader(uint64_t bound, uint64_t startUnixMicros) {
    std::vector<uint8_t> header(kFileHeaderBytes, 0);
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    const uint16_t version = kVersion, headerBytes = kFileHeaderBytes;
    std::memcpy(header.data() + 8, &version, 2);
    std::memcpy(header.data() + 10, &headerBytes, 2);
    std::memcpy(header.data() + 16, &bound, 8);
    std::memcpy(header.data() + 24, &startUnixMicros, 8);
    return header;
}

// Time, thread and result stay zero. The CRC is filled in by writeOut, as for the calls' records.
void putEndRecord(std::vector<uint8_t>& bytes, EndReason reason) {
    uint8_t end[kEndRecordBytes] = {};
    const uint32_t size = kEndRecordBytes;
    const auto code = static_cast<uint16_t>(Function::End);
    const auto why = static_cast<uint32_t>(reason);
    std::memcpy(end, &size, 4);
    std::memcpy(end + 16, &code, 2);
    std::memcpy(end + kRecordHeaderBytes, &why, 4);
    bytes.insert(bytes.end(), end, end + sizeof end);
}

bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool SessionRecorder::open(const std::string& path, uint64_t bound, uint64_t startUnixMicros,
                           void (*onEnd)()) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    path_ = path;
    bound_ = bound;
    onEnd_ = onEnd;
    // The file header is queued like a record and goes out with the writer's first buffer. It also
    // counts towards the bound.
    pending_ = fileHeader(bound, startUnixMicros);
    accepted_ = pending_.size();
    state_ = RecorderState::On;
    accepting_ = true;
    try {
        // Started last: run reads the descriptor, path, bound and callback without the lock, so
        // they must be set before the thread exists and stay as they are while it runs.
        writer_ = std::thread([this] { run(); });
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        state_ = RecorderState::Failed;
        accepting_ = false;
        return false;
    }
    return true;
}

SessionRecorder::~SessionRecorder() { finish(EndReason::Unloaded); }

bool SessionRecorder::append(const std::vector<uint8_t>& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!accepting_) return false;
    // Room for the End record is held back, so the file with it stays within the bound. With 4096
    // bytes, 4096 - 32 - 28 = 4036 are left for records.
    if (accepted_ + record.size() + kEndRecordBytes > bound_) {
        endAtBound();
        return false;
    }
    // The writer has fallen too far behind. The recording is given up here, so that memory does
    // not keep growing and the call does not wait.
    if (pending_.size() + record.size() > kMaxPending) {
        accepting_ = false;
        state_ = RecorderState::Failed;
        stopping_ = true;
        wake_.notify_one();
        return false;
    }
    const size_t before = pending_.size();
    pending_.insert(pending_.end(), record.begin(), record.end());
    accepted_ += record.size();
    ++calls_;
    // Notifies only on the append that crosses the threshold; later ones need not, since the
    // writer's condition already holds.
    if (before < kWakeBytes && pending_.size() >= kWakeBytes) wake_.notify_one();
    return true;
}

// Called with mutex_ held. It asks the writer to end but does not wait for it, since this is a
// host's call.
void SessionRecorder::endAtBound() {
    accepting_ = false;
    state_ = RecorderState::Full;
    endReason_ = EndReason::Bound;
    stopping_ = true;
    wake_.notify_one();
}

void SessionRecorder::finish(EndReason reason) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A recording that has already ended keeps its first state and reason, so a later finish,
        // such as the destructor's, only waits for the writer.
        if (accepting_) {
            accepting_ = false;
            endReason_ = reason;
            if (state_ == RecorderState::On) state_ = RecorderState::Off;
        }
        stopping_ = true;
    }
    wake_.notify_one();
    // Joined with the mutex released, because the writer needs it to take the last buffer.
    if (writer_.joinable()) writer_.join();
}

RecorderStatus SessionRecorder::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The byte count is what was accepted, file header included and End record not; some of it may
    // still be waiting to be written.
    return {state_, calls_, accepted_};
}

void SessionRecorder::run() {
    std::vector<uint8_t> writing;
    for (;;) {
        bool ending = false;
        EndReason reason = EndReason::HostStopped;
        RecorderState state = RecorderState::On;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, kWriterPeriod,
                           [&] { return stopping_ || pending_.size() >= kWakeBytes; });
            // The writer gets the pending bytes and the callers get its emptied buffer, whose
            // capacity is reused. stopping_ is read under the same lock, and nothing is accepted
            // once it is set, so a buffer taken with it is the last.
            writing.swap(pending_);
            ending = stopping_;
            reason = endReason_;
            state = state_;
        }
        // A writer too far behind leaves the rest unwritten, as a failed write does.
        if (ending && state == RecorderState::Failed) {
            fail("the file was written too slowly and the calls waiting passed 64 MiB");
            break;
        }
        if (ending) putEndRecord(writing, reason);
        if (!writing.empty() && !writeOut(writing)) {
            fail(std::strerror(errno));
            break;
        }
        writing.clear();
        if (ending) {
            if (::close(fd_) != 0) fail(std::strerror(errno));
            fd_ = -1;
            if (reason == EndReason::Bound) {
                OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                              "Warn | recording to %s stopped at its bound of %llu bytes.\n",
                              path_.c_str(), static_cast<unsigned long long>(bound_));
                if (onEnd_ != nullptr) onEnd_();
            }
            return;
        }
    }
    // Reached only after a failure: the file is closed as it stands, without an End record.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SessionRecorder::writeOut(std::vector<uint8_t>& bytes) {
    // Records follow the file's header, which only the first buffer holds.
    size_t at = headerWritten_ ? 0 : kFileHeaderBytes;
    headerWritten_ = true;
    // Steps from record to record by the size each one starts with, which must therefore be exact.
    // The CRC leaves out the size and itself: for the 28-byte End record it covers 20 bytes.
    while (at + kRecordHeaderBytes <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at, 4);
        const auto crc = static_cast<uint32_t>(
            crc32(0L, bytes.data() + at + kCrcStart, static_cast<uInt>(size - kCrcStart)));
        std::memcpy(bytes.data() + at + 4, &crc, 4);
        at += size;
    }
    return writeAll(fd_, bytes.data(), bytes.size());
}

void SessionRecorder::fail(const char* why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accepting_ = false;
        state_ = RecorderState::Failed;
        // Nothing will write these bytes any more, so their memory is given back at once.
        pending_.clear();
        pending_.shrink_to_fit();
    }
    OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                  "Warn | recording to %s ended: %s; the calls go on unrecorded.\n",
                  path_.c_str(), why);
    // Called outside the lock, as is the log line, so neither runs with mutex_ held.
    if (onEnd_ != nullptr) onEnd_();
}

}  // namespace recording
