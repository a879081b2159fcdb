#include "harness/harness.h"

// No window and no GL context: the draws get a null display, as a host without X would pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runApiSequence(data, size);
    return 0;
}
