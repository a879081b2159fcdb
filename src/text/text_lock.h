#pragma once

#include "base/zr_mutex.h"

// FTGL opens every face from one process-wide FreeType library and keeps it in an unlocked global,
// and FreeType forbids creating or destroying faces of one library from two threads at once. Every
// font creation, destruction and rendering of the library happens under this one lock.
ZR_Mutex& textLock();
