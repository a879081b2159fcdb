/*
 * Formats a clock's text from a given time or the system's, leaving it empty on failure.
 */
#include "shapes/shape_clock.h"

#include <chrono>
#include <ctime>

void formatClock(const char* format, int64_t unixMicroseconds, bool utc, char* text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    std::time_t seconds;
    // Division cuts towards zero: -1 gives 0 with remainder -1, so second -1.
    if (unixMicroseconds == 0)
        seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    else  // whole seconds towards the past, also before 1970
        seconds = static_cast<std::time_t>(unixMicroseconds / 1000000 -
                                           (unixMicroseconds % 1000000 < 0 ? 1 : 0));
    std::tm parts{};
    if ((utc ? gmtime_r(&seconds, &parts) : localtime_r(&seconds, &parts)) == nullptr) return;
    // strftime leaves the buffer's contents unspecified when it returns 0.
    if (std::strftime(text, size, format, &parts) == 0) text[0] = '\0';
}
