/*
 * A recursive pthread mutex and its scope guard: one thread may nest guards on the same mutex, and
 * the outermost guard's destructor lets other threads in.
 */
#include "registry/zr_mutex.h"

ZR_Mutex::ZR_Mutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&stMutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

ZR_Mutex::~ZR_Mutex() { pthread_mutex_destroy(&stMutex); }

int ZR_Mutex::entry() { return pthread_mutex_lock(&stMutex); }

int ZR_Mutex::exit() { return pthread_mutex_unlock(&stMutex); }

ZR_Guard::ZR_Guard(ZR_Mutex* mutex) : pMutex(mutex) { pMutex->entry(); }

ZR_Guard::~ZR_Guard() { pMutex->exit(); }
