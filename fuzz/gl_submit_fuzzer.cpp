/*
 * Fuzz target that submits each input against the shared draw target.
 */
#include "fuzz_window.h"
#include "harness/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runGlSubmit(data, size, fuzzDrawTarget());
    return 0;
}
