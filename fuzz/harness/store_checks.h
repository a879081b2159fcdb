#pragma once

#include "motion/motion_store.h"
#include "store/object_store.h"

// A finding for the fuzzer: says what broke and aborts.
[[noreturn]] void fuzzFailure(const char* what);
inline void fuzzCheck(bool condition, const char* what) {
    if (!condition) fuzzFailure(what);
}

// Abort when a store breaks one of its bounds or holds a record that could not be drawn safely:
// histories, goods batches and grids within their limits, every entry filed under its own key
// with the payload its class needs, no two entries of one frame and PTS.
void checkObjectStore(const CKXObjectStore& store);
void checkMotionStore(const CKXMotionStore& store);

// The documented matching, written out plainly: a frame-number window without wrap-around, and
// the distance of two PTS directly or once around the 16-bit circle, when it is within the
// tolerance; kNoMatch otherwise.
constexpr uint32_t kNoMatch = 0xFFFFFFFFu;
bool framesWithin(uint32_t a, uint32_t b, uint32_t window);
uint32_t ptsDistance(uint32_t p, uint32_t c, uint32_t tolerance);
