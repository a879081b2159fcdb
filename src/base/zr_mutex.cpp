/*
 * Wraps a recursive pthread mutex that totals the time callers spend blocked, with a scope guard
 * pairing entry and exit.
 */
#include "base/zr_mutex.h"

#include <ctime>

ZR_Mutex::ZR_Mutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&stMutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

ZR_Mutex::~ZR_Mutex() { pthread_mutex_destroy(&stMutex); }

int ZR_Mutex::entry() {
    // The owner's nested entry succeeds here too, so the clock is read only after a failed try.
    if (pthread_mutex_trylock(&stMutex) == 0) return 0;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int result = pthread_mutex_lock(&stMutex);
    clock_gettime(CLOCK_MONOTONIC, &end);
    // The nanosecond part may be negative: 1.9 s to 2.1 s gives 1000000000 - 800000000 =
    // 200000000.
    const int64_t waited = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    if (waited > 0) waited_.fetch_add(static_cast<uint64_t>(waited), std::memory_order_relaxed);
    return result;
}

bool ZR_Mutex::tryEntry() { return pthread_mutex_trylock(&stMutex) == 0; }

// Each successful entry or tryEntry needs its own exit before another thread can take the lock.
int ZR_Mutex::exit() { return pthread_mutex_unlock(&stMutex); }

ZR_Guard::ZR_Guard(ZR_Mutex* mutex) : pMutex(mutex) { pMutex->entry(); }

ZR_Guard::~ZR_Guard() { pMutex->exit(); }
