#pragma once

#include "base/zr_mutex.h"

// FTGL opens every face from one process-wide FreeType library and keeps it in an unlocked global,
// and FreeType forbids creating or destroying faces of one library from two threads at once. Every
// font creation, destruction and rendering of the library happens under this one lock, and it
// guards the glyph atlas. A label a port drew before comes from the port's label cache
// (label_cache.h) without it: the lock is then taken only as a frame begins and ends its hold on
// the atlas's pages.
ZR_Mutex& textLock();
