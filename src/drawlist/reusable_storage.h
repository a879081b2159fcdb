#pragma once

#include <cstddef>
#include <vector>

// Empties storage that frames reuse. A frame that used under an eighth of it gives back what a
// much larger frame grew, keeping room for twice its own size; storage up to 1 MiB is always kept,
// so that steady frames allocate nothing.
template <typename T>
void clearForNextFrame(std::vector<T>& storage, size_t usedThisFrame) {
    storage.clear();
    constexpr size_t kAlwaysKeptBytes = size_t{1} << 20;
    if (storage.capacity() * sizeof(T) <= kAlwaysKeptBytes) return;
    if (usedThisFrame >= storage.capacity() / 8) return;
    std::vector<T> smaller;
    smaller.reserve(usedThisFrame * 2);
    storage.swap(smaller);
}
