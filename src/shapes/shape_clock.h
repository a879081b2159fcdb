#pragma once

#include <cstddef>
#include <cstdint>

// The text of a clock: `format` (strftime's) filled with the time, local or UTC; a time of 0 is
// the system's real time now. Empty when the text would not fit `size` bytes with its terminator.
void formatClock(const char* format, int64_t unixMicroseconds, bool utc, char* text, size_t size);
