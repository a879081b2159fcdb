/*
 * Replaces the global operator new and delete with versions over malloc and free that keep two
 * atomic totals, bytes held and calls made. The throwing and nothrow forms share one allocation
 * path, and the delete forms share one release path. Blocks are measured with malloc_usable_size
 * on both sides, so what was added is what comes off, even where malloc rounded the request up.
 */
#include "allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> live{0};
std::atomic<size_t> calls{0};

void* allocate(size_t size) noexcept {
    ++calls;
    // operator new must return a non-null pointer for size 0, while malloc(0) may return null.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) live += malloc_usable_size(block);
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) return;
    // Must come before the free: the block's size can no longer be asked for afterwards.
    live -= malloc_usable_size(block);
    std::free(block);
}

void* allocateOrThrow(size_t size) {
    void* block = allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

size_t allocation_counter::liveBytes() { return live.load(); }
size_t allocation_counter::allocations() { return calls.load(); }

void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
