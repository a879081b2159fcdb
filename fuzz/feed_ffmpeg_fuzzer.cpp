/*
 * Fuzz target that passes each input unchanged to the FFmpeg run.
 */
#include "feed/feed_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runFeedFfmpeg(data, size);
    return 0;
}
