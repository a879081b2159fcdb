#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

// Recursive, so that code holding a lock may call operations that take it again.
class ZR_Mutex {
public:
    ZR_Mutex();
    virtual ~ZR_Mutex();
    ZR_Mutex(const ZR_Mutex&) = delete;
    ZR_Mutex& operator=(const ZR_Mutex&) = delete;

    int entry();
    // Takes the lock only when no other thread holds it; never waits.
    bool tryEntry();
    int exit();

    // Time threads spent waiting for the lock while another held it: what the benchmarks report
    // for the process-wide locks. An uncontended entry costs one try-lock, as a plain lock does.
    uint64_t waitedNanoseconds() const { return waited_.load(std::memory_order_relaxed); }

private:
    pthread_mutex_t stMutex;
    std::atomic<uint64_t> waited_{0};
};

// Holds a mutex for its own lifetime; does not own it.
class ZR_Guard {
public:
    explicit ZR_Guard(ZR_Mutex* mutex);
    virtual ~ZR_Guard();
    ZR_Guard(const ZR_Guard&) = delete;
    ZR_Guard& operator=(const ZR_Guard&) = delete;

private:
    ZR_Mutex* pMutex;
};
