#pragma once

#include <cstdarg>
#include <cstddef>

// Formats a label into a buffer of `size` bytes, zero-filled first. A text that does not fit is
// cut to size - 1 bytes, and a UTF-8 character the cut would split is dropped whole.
void formatLabelV(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// The length of a name field: up to its first zero byte or the end of the field.
size_t boundedNameLength(const char* field, size_t fieldLength);
