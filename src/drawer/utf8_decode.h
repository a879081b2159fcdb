#pragma once

#include <cstdint>

// Decodes zero-terminated UTF-8 into 16-bit code units held in wchar_t (the font's string type).
// Stops once maxBytes bytes are consumed (a character begun before that point is finished) or at
// the terminating zero byte, which adds one to the count. Continuation bytes are not validated,
// four-byte leads are read as three-byte ones, and a character cut by the terminator is dropped:
// nothing past the terminator is ever read. A zero code unit follows the last one written, so the
// destination needs room for maxBytes + 1 elements.
int32_t utf8_decode(wchar_t* destination, const char* source, int32_t maxBytes);
