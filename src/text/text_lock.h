#pragma once

#include "base/zr_mutex.h"

// FTGL opens every face from one process-wide FreeType library and keeps it in an unlocked global,
// and FreeType forbids creating or destroying faces of one library from two threads at once.
// Every font creation and destruction happens under this one lock, and it guards the glyph atlas
// and the font factory's state. It is held briefly: fonts lay text out under their set's own lock
// (font_sets.h) and take this one only to place a new bitmap; a label a port drew before comes
// from the port's label cache (label_cache.h), which takes it only as a frame begins and ends its
// hold on the atlas's pages. A font set's lock is taken before this one, never while holding it.
ZR_Mutex& textLock();
