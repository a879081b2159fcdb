/*
 * Holds the process's one recording and switches it on and off. A recording starts from the
 * environment as the library loads or from an ioctl; each recorded call then takes its time and
 * thread number from callStart and passes its bytes through submit to the SessionRecorder. The
 * session mutex guards which recorder is current, while the atomic flag is a quick first test that
 * may lag behind it, so submit looks again under the lock.
 */
#include "recording/recording_switch.h"

#include "log/os_log.h"
#include "recording/session_recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace recording {

std::atomic<bool> gRecordingOn{false};

namespace {

constexpr uint64_t kDefaultBound = 1ull << 30;
constexpr uint64_t kSmallestBound = 4096;

// Counts the recordings started. A thread whose own copy differs has not yet been numbered in the
// running one.
std::atomic<uint64_t> gGeneration{0};
std::atomic<uint32_t> gThreads{0};
std::atomic<int64_t> gStartNs{0};
thread_local uint64_t tGeneration = 0;
thread_local uint16_t tThread = 0;

// The running (or last) recording. Never destroyed, since a call may still hold it while the
// library is unloaded; kept in the library's own storage, so that an unloaded library leaves no
// block of it on the heap.
struct Session {
    std::mutex mutex;
    std::shared_ptr<SessionRecorder> recorder;
};

Session& session() {
    // Placement new into static storage registers no destructor, and the static pointer's
    // initialisation runs once even when several threads arrive together.
    alignas(Session) static unsigned char storage[sizeof(Session)];
    static Session* const s = new (storage) Session;
    return *s;
}

int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wall-clock time, for the file header alone; the calls are timed with the steady clock, which
// does not jump when the system time is set.
uint64_t unixMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

// Runs on the recorder's writer thread, so it only stores the flag: taking the session mutex here
// could deadlock with a thread that holds it while joining the writer.
void endedByItself() { gRecordingOn.store(false, std::memory_order_relaxed); }

// Clears the flag and empties the session in one locked step, so a later submit finds no recorder
// and drops its record. The caller finishes the recorder after the lock is released, and other
// calls need not wait while the file is written out.
std::shared_ptr<SessionRecorder> takeRecorder() {
    Session& s = session();
    std::lock_guard<std::mutex> lock(s.mutex);
    gRecordingOn.store(false, std::memory_order_relaxed);
    return std::move(s.recorder);
}

void stopRecording(EndReason reason) {
    const std::shared_ptr<SessionRecorder> old = takeRecorder();
    if (old) old->finish(reason);
}

// A child of fork() has no writer thread: it records nothing (its parent's file goes on).
void childStopsRecording() { gRecordingOn.store(false, std::memory_order_relaxed); }

bool startRecording(const std::string& path, uint64_t bound) {
    // A function-local static, so the fork handler is registered once, however many recordings are
    // started.
    static const bool forkWatched = pthread_atfork(nullptr, nullptr, childStopsRecording) == 0;
    (void)forkWatched;
    // The previous file is ended and closed before the new one is opened, which matters when both
    // have the same path, since opening truncates it.
    stopRecording(EndReason::HostStopped);
    auto recorder = std::make_shared<SessionRecorder>();
    Session& s = session();
    std::lock_guard<std::mutex> lock(s.mutex);
    gStartNs.store(monotonicNs(), std::memory_order_relaxed);
    gThreads.store(0, std::memory_order_relaxed);
    // Makes each thread take a fresh number, from 0 up, at its next recorded call.
    gGeneration.fetch_add(1, std::memory_order_relaxed);
    const bool opened = recorder->open(path, bound, unixMicros(), endedByItself);
    // Kept even when opening failed, so that currentStatus answers for this attempt.
    s.recorder = recorder;
    gRecordingOn.store(opened, std::memory_order_relaxed);
    return opened;
}

RecorderStatus currentStatus() {
    Session& s = session();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A recording that ended by itself is still held here and reports its final counts; after a
    // stop there is none, and a default status is returned.
    return s.recorder ? s.recorder->status() : RecorderStatus{};
}

// "%p" in the path stands for the process id: each process of a player that forks records apart.
std::string expandPath(const char* path) {
    std::string out;
    for (const char* c = path; *c != '\0'; ++c) {
        // With process id 412, "rec-%p.bin" becomes "rec-412.bin". A '%' before another character
        // is copied as it is, and looking one ahead reaches the terminator at most.
        if (c[0] == '%' && c[1] == 'p') {
            out += std::to_string(static_cast<long>(getpid()));
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// Bytes, with an optional K, M or G suffix; the default for anything else.
uint64_t parseBound(const char* text) {
    if (text == nullptr || *text == '\0') return kDefaultBound;
    char* end = nullptr;
    // "64M" gives 64 * 2^20 = 67108864 bytes. "1K" gives 1024, which is raised to 4096. "abc" has
    // no digits and gives the default.
    const unsigned long long value = std::strtoull(text, &end, 10);
    uint64_t scale = 1;
    if (*end == 'K' || *end == 'k') scale = 1ull << 10;
    if (*end == 'M' || *end == 'm') scale = 1ull << 20;
    if (*end == 'G' || *end == 'g') scale = 1ull << 30;
    if (value == 0 || end == text) return kDefaultBound;
    return std::max<uint64_t>(value * scale, kSmallestBound);
}

// Switched on from outside the host, as the library is loaded; the file is closed whole as it is
// unloaded.
struct FromEnvironment {
    FromEnvironment() {
        const char* path = std::getenv("KESTRIX_RECORD");
        if (path == nullptr || *path == '\0') return;
        const std::string file = expandPath(path);
        if (!startRecording(file, parseBound(std::getenv("KESTRIX_RECORD_MAX"))))
            std::fprintf(stderr, "[KXLIB] cannot record to %s: %s\n", file.c_str(),
                         std::strerror(errno));
    }
    ~FromEnvironment() { stopRecording(EndReason::Unloaded); }
};
// Constructed as the library is loaded and destroyed as it is unloaded, which is what starts and
// ends a recording asked for by the environment.
FromEnvironment gFromEnvironment;

template <class Record>
bool readRecord(const void* data, int length, uint32_t firstSize, Record* out) {
    if (data == nullptr || length < 4) return false;
    uint32_t size = 0;
    std::memcpy(&size, data, 4);
    // The record states its own size, which must cover the first version's fields and fit in the
    // length passed. Fields beyond that size read as zero: with a size of 16 and a 24-byte Record,
    // the last 8 bytes stay 0.
    if (size < firstSize || static_cast<uint32_t>(length) < size) return false;
    *out = {};
    std::memcpy(out, data, std::min<size_t>(size, sizeof(Record)));
    return true;
}

int writeStatus(void* data, int length, const RecorderStatus& status) {
    KX_RECORDING_STATUS out{};
    if (!readRecord(data, length, KX_RECORDING_STATUS_SIZE_V1, &out)) return -2;
    out.size = sizeof out;
    out.state = static_cast<uint32_t>(status.state);
    out.calls = status.calls;
    out.bytes = status.bytes;
    std::memcpy(data, &out, sizeof out);
    return 0;
}

int startFromRecord(void* data, int length) {
    KX_RECORDING in{};
    if (!readRecord(data, length, KX_RECORDING_SIZE_V1, &in) || in.path == nullptr) return -2;
    // 0 asks for the default, and a small bound such as 100 is raised to 4096.
    const uint64_t bound = in.maxBytes == 0 ? kDefaultBound : std::max(in.maxBytes, kSmallestBound);
    return startRecording(in.path, bound) ? 0 : -2;
}

int stopFromRecord(void* data, int length) {
    KX_RECORDING_STATUS probe{};
    // The status record is checked before anything stops, so a refused call leaves the recording
    // running.
    if (!readRecord(data, length, KX_RECORDING_STATUS_SIZE_V1, &probe)) return -2;
    const std::shared_ptr<SessionRecorder> old = takeRecorder();
    RecorderStatus status;
    if (old) {
        old->finish(EndReason::HostStopped);
        // Read after finish has joined the writer, so a failure in the last write shows in the
        // state.
        status = old->status();
    }
    return writeStatus(data, length, status);
}

int markFromRecord(int port, void* data, int length) {
    KX_RECORDING_MARK in{};
    // Checked even with recording off, so a malformed mark is refused in both cases and a valid
    // one is then accepted without effect.
    if (!readRecord(data, length, KX_RECORDING_MARK_SIZE_V1, &in)) return -2;
    if (!recordingOn()) return 0;
    CallRecord record(Function::Mark, callStart());
    record.putInt(port);
    record.putString(in.text, kMarkMax);
    submit(record.finish(0));
    return 0;
}

}  // namespace

CallStart callStart() {
    const uint64_t generation = gGeneration.load(std::memory_order_relaxed);
    if (tGeneration != generation) {
        tGeneration = generation;
        // The first thread to make a call in a recording gets 0, the next 1. It keeps that number
        // until another recording starts.
        tThread = static_cast<uint16_t>(gThreads.fetch_add(1, std::memory_order_relaxed));
    }
    const int64_t since = monotonicNs() - gStartNs.load(std::memory_order_relaxed);
    // Another thread may restart the recording between the two clock values; a negative difference
    // is then stored as 0.
    return {static_cast<uint64_t>(since < 0 ? 0 : since), tThread};
}

void submit(const std::vector<uint8_t>& record) {
    try {
        Session& s = session();
        // Held across append, so the recorder cannot be taken away in the middle of it, and
        // records enter the file in the order this lock is won.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.recorder && !s.recorder->append(record))
            gRecordingOn.store(false, std::memory_order_relaxed);
    } catch (...) {
    }
}

bool isRecordingCommand(int command) {
    // A range test: it relies on no other command having a code between these two.
    return command >= KX_IOCTL_START_RECORDING && command <= KX_IOCTL_MARK_RECORDING;
}

int runRecordingIoctl(int port, int command, void* data, int length) {
    try {
        switch (command) {
            case KX_IOCTL_START_RECORDING: return startFromRecord(data, length);
            case KX_IOCTL_STOP_RECORDING: return stopFromRecord(data, length);
            case KX_IOCTL_GET_RECORDING: return writeStatus(data, length, currentStatus());
            case KX_IOCTL_MARK_RECORDING: return markFromRecord(port, data, length);
            default: return -3;
        }
    } catch (...) {
        // Keeps exceptions, such as a failed allocation, from reaching the host: they become the
        // same -2 as a refused record.
        return -2;
    }
}

}  // namespace recording
