/*
 * Routes the global new and delete operators through allocate and release, which sit on malloc and
 * free. failAfter arms countdown, each allocation then takes one from it, and the one that finds 0
 * gets no memory and disarms it. live rises for a block handed out and falls for one released, so
 * equal readings before and after a step mean that as many blocks went as came.
 */
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> countdown{-1};
std::atomic<long> live{0};

void* allocate(std::size_t size) noexcept {
    // After failAfter(2) the calls find 2, 1 and 0, so the third fails. Testing for >= 0 first
    // keeps an idle countdown at -1.
    if (countdown.load() >= 0 && countdown.fetch_sub(1) == 0) {
        countdown.store(-1);
        return nullptr;
    }
    // malloc(0) may return null, which would pass for a failed allocation.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++live;
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) return;
    --live;
    std::free(block);
}

void* allocateOrThrow(std::size_t size) {
    void* block = allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

namespace failing_allocation {

void failAfter(long successes) { countdown.store(successes); }
void stopFailing() { countdown.store(-1); }
bool failurePending() { return countdown.load() >= 0; }
long liveBlocks() { return live.load(); }

}  // namespace failing_allocation

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
