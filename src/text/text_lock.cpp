/*
 * The function-local static builds the mutex on the first call.
 */
#include "text/text_lock.h"

ZR_Mutex& textLock() {
    static ZR_Mutex mutex;
    return mutex;
}
