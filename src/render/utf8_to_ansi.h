#pragma once

#include <cstdint>

// Copies a name field into a zero-filled buffer unchanged (the text drawer reads UTF-8 as it
// stands): up to and including the first zero byte, never more than the smaller length; the rest
// of those bytes become zero. A source without a zero byte leaves the destination unterminated,
// so callers pass a buffer longer than the field.
void Utf8ToAnsi(const char* source, uint32_t sourceLength, char* destination,
                uint32_t destinationSize);
