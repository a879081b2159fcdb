#pragma once

#include <cstddef>

// This program's global operator new and delete count the bytes alive, so tests can bound what
// the library keeps. Every thread's allocations count.
namespace allocation_counter {

size_t liveBytes();
// Calls of operator new so far, on every thread.
size_t allocations();

}  // namespace allocation_counter
