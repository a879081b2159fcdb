#pragma once

#include <cstdint>

// Decodes zero-terminated UTF-8 into code points held in 32-bit wchar_t. Stops once maxBytes
// bytes are consumed (a character begun before that point is finished) or at the terminating
// zero byte, which adds one to the count. Continuation bytes are not validated, and a character
// cut by the terminator is dropped: nothing past the terminator is ever read. A zero code unit
// follows the last one written, so the destination needs room for maxBytes + 1 elements.
int32_t utf8_decode(wchar_t* destination, const char* source, int32_t maxBytes);

// The bytes of the character that `lead` begins, as utf8_decode reads it: 1 below 0x80, 2 up to
// 0xDF (a stray continuation byte included), 4 from 0xF0 to 0xF7, 3 for the other leads.
int utf8SequenceLength(unsigned char lead);
