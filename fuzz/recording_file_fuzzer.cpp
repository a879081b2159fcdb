// kxreplay's reader of session recordings on any bytes: fuzz/session/recording_checks.cpp.
#include "session/recording_checks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runRecordingFile(data, size);
    return 0;
}
