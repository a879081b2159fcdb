#pragma once

#include <atomic>
#include <cstdint>

// Option bits: 1 master switch, 2 standard output, 4 the log file, 8 warnings only.
constexpr uint8_t kLogOn = 1;
constexpr uint8_t kLogConsole = 2;
constexpr uint8_t kLogFile = 4;
constexpr uint8_t kLogWarnings = 8;
constexpr int kLogMessageMax = 2047;
constexpr const char* kLogFilePath = "./kestrix.log";

// What a line is, as the log sink is told: 0 trace, 1 info, 2 warning.
enum class LogLevel : int { Trace = 0, Info = 1, Warning = 2 };

// Which option bits let a line through. Trace lines, and the info and warning lines the log has
// always had, are written under the master switch; with the warnings bit only lines of info level
// and above are. Lines that exist only for the warnings bit are written only with it set.
enum class LogAudience { Established, WarningsOnly };

bool logLineWanted(uint8_t option, LogLevel level, LogAudience audience);

void OS_SetLogOption(uint8_t option);
uint8_t OS_GetLogOption();

// True when the host asked for warnings: callers skip building a warning otherwise.
bool OS_WarningsWanted();

// The host's sink for every line written; a null `write` removes it. Process-wide.
using LogSinkWrite = void (*)(void* user, int level, const char* line);
void OS_SetLogSink(LogSinkWrite write, void* user);

// The one logging call of the library's trace lines: printf-style, written as the option bits say.
void OS_OutputDebugString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line of the given level and audience, written as the option bits say.
void OS_OutputLine(LogLevel level, LogAudience audience, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Appends one timestamped entry to the log file. Called only by the output calls above.
void OS_WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The kinds of warning a port writes; each is written at most once a second per port.
enum class WarningKind : int {
    RejectedInput,
    ObjectsOverLimit,
    NoContext,
    WindowGone,
    BackendCannotDraw,
    NoProjection,
    FontNotOpened,
    GoodsKeptByHistories,
    ObjectsTooOld,
    MotionCellsCut,
    Count
};

// A port's memory of its warnings: when each kind was last written, and which lasting conditions
// have been reported already (written once until they change). Any thread may ask.
class WarningGate {
public:
    // True when a warning of `kind` may be written now, and then counts it as written.
    bool admit(WarningKind kind);
    // For a condition that lasts over frames: true once when it begins (and admit() agrees);
    // false while it goes on; it is forgotten when `holds` is false.
    bool admitCondition(WarningKind kind, bool holds);

private:
    static constexpr int kKinds = static_cast<int>(WarningKind::Count);
    std::atomic<int64_t> lastWritten_[kKinds] = {};
    std::atomic<bool> reported_[kKinds] = {};
};

// A warning of the port that owns `gate`: written, at most once a second for its kind, when the
// host asked for warnings; `audience` says whether it is also one of the lines the log has always
// written under the master switch alone (and then it is written there without a limit).
void OS_Warn(WarningGate& gate, WarningKind kind, LogAudience audience, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
