#pragma once

// Names and plates go into fixed record fields as UTF-8, cut where a character ends.

#include <cstddef>
#include <string>

namespace kxfeed {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past
// U+10FFFF.
bool isUtf8(const char* text, size_t length);

// The longest prefix of at most `limit` bytes that ends at a character boundary.
std::string cutToCharacters(const std::string& text, size_t limit);

}  // namespace kxfeed
