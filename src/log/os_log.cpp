#include "log/os_log.h"

#include "base/zr_mutex.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Written under the lock; also read without it, so that a silent log costs the draw path nothing.
std::atomic<uint8_t> nLogOption{0};
ZR_Mutex mutexlogOption;
// Constructed at load like the option lock, not on first use: units released at unload still log,
// and a lock made on first use would already be gone by then.
ZR_Mutex mutexWriteLog;
// Guarded by mutexlogOption, like the option.
LogSinkWrite sinkWrite = nullptr;
void* sinkUser = nullptr;

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Called with mutexlogOption held and the option checked.
void writeMessage(uint8_t option, LogLevel level, const char* format, va_list args) {
    char message[kLogMessageMax + 1] = {};
    vsnprintf(message, sizeof message, format, args);

    if (option & kLogConsole) {
        printf("[KXLIB] %s\n", message);
        fflush(stdout);
    }
    // The message may hold text from the host: it is written literally, never as a format.
    if (option & kLogFile) OS_WriteLog("%s", message);
    if (sinkWrite != nullptr) {
        // A sink gets the line without the line feed that ends every message.
        const size_t length = strlen(message);
        if (length > 0 && message[length - 1] == '\n') message[length - 1] = '\0';
        sinkWrite(sinkUser, static_cast<int>(level), message);
    }
}

void outputLine(LogLevel level, LogAudience audience, const char* format, va_list args) {
    if (!logLineWanted(nLogOption.load(std::memory_order_relaxed), level, audience)) return;
    ZR_Guard guard(&mutexlogOption);
    const uint8_t option = nLogOption.load(std::memory_order_relaxed);
    if (!logLineWanted(option, level, audience)) return;
    writeMessage(option, level, format, args);
}

}  // namespace

bool logLineWanted(uint8_t option, LogLevel level, LogAudience audience) {
    if ((option & kLogOn) == 0) return false;
    if ((option & kLogWarnings) != 0) return level != LogLevel::Trace;
    return audience == LogAudience::Established;
}

void OS_SetLogOption(uint8_t option) {
    ZR_Guard guard(&mutexlogOption);
    nLogOption.store(option, std::memory_order_relaxed);
}

uint8_t OS_GetLogOption() {
    ZR_Guard guard(&mutexlogOption);
    return nLogOption.load(std::memory_order_relaxed);
}

bool OS_WarningsWanted() {
    const uint8_t option = nLogOption.load(std::memory_order_relaxed);
    return (option & (kLogOn | kLogWarnings)) == (kLogOn | kLogWarnings);
}

void OS_SetLogSink(LogSinkWrite write, void* user) {
    ZR_Guard guard(&mutexlogOption);
    sinkWrite = write;
    sinkUser = write != nullptr ? user : nullptr;
}

void OS_OutputDebugString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    outputLine(LogLevel::Trace, LogAudience::Established, format, args);
    va_end(args);
}

void OS_OutputLine(LogLevel level, LogAudience audience, const char* format, ...) {
    va_list args;
    va_start(args, format);
    outputLine(level, audience, format, args);
    va_end(args);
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

bool WarningGate::admit(WarningKind kind) {
    constexpr int64_t kSecond = 1000000000;
    std::atomic<int64_t>& last = lastWritten_[static_cast<int>(kind)];
    const int64_t now = steadyNanoseconds();
    int64_t seen = last.load(std::memory_order_relaxed);
    // Zero is "never written"; a clock that starts near zero still admits the first warning.
    do {
        if (seen != 0 && now - seen < kSecond) return false;
    } while (!last.compare_exchange_weak(seen, now == 0 ? 1 : now, std::memory_order_relaxed));
    return true;
}

bool WarningGate::admitCondition(WarningKind kind, bool holds) {
    std::atomic<bool>& reported = reported_[static_cast<int>(kind)];
    if (!holds) {
        reported.store(false, std::memory_order_relaxed);
        return false;
    }
    // A condition that began while nobody asked for warnings is reported once they are asked for.
    if (!OS_WarningsWanted()) return false;
    return !reported.exchange(true, std::memory_order_relaxed);
}

void OS_Warn(WarningGate& gate, WarningKind kind, LogAudience audience, const char* format, ...) {
    const uint8_t option = nLogOption.load(std::memory_order_relaxed);
    if (!logLineWanted(option, LogLevel::Warning, audience)) return;
    // Only a host that asked for warnings gets them limited; the lines the log has always written
    // stay as they were under the master switch alone.
    if ((option & kLogWarnings) != 0 && !gate.admit(kind)) return;
    va_list args;
    va_start(args, format);
    outputLine(LogLevel::Warning, audience, format, args);
    va_end(args);
}
