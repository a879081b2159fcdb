/*
 * Feeds libFuzzer's inputs to the large-grid motion target.
 */
#include "harness/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runMotionLarge(data, size);
    // Zero keeps the input eligible for the corpus.
    return 0;
}
