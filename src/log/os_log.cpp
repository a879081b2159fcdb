#include "log/os_log.h"

#include "registry/zr_mutex.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// Written under the lock; also read without it, so that a silent log costs the draw path nothing.
std::atomic<uint8_t> nLogOption{0};
ZR_Mutex mutexlogOption;
// Constructed at load like the option lock, not on first use: units released at unload still log,
// and a lock made on first use would already be gone by then.
ZR_Mutex mutexWriteLog;

}  // namespace

void OS_SetLogOption(uint8_t option) {
    ZR_Guard guard(&mutexlogOption);
    nLogOption.store(option, std::memory_order_relaxed);
}

uint8_t OS_GetLogOption() {
    ZR_Guard guard(&mutexlogOption);
    return nLogOption.load(std::memory_order_relaxed);
}

void OS_OutputDebugString(const char* format, ...) {
    if ((nLogOption.load(std::memory_order_relaxed) & kLogOn) == 0) return;
    ZR_Guard guard(&mutexlogOption);
    const uint8_t option = nLogOption.load(std::memory_order_relaxed);
    if ((option & kLogOn) == 0) return;

    char message[kLogMessageMax + 1] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    if (option & kLogConsole) {
        printf("[KXLIB] %s\n", message);
        fflush(stdout);
    }
    // The message may hold text from the host: it is written literally, never as a format.
    if (option & kLogFile) OS_WriteLog("%s", message);
}

void OS_WriteLog(const char* format, ...) {
    ZR_Guard guard(&mutexWriteLog);
    FILE* file = fopen(kLogFilePath, "a+");
    if (file == nullptr) return;

    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fclose(file);
}
