#pragma once

#include "base/utf8.h"

#include <cstdint>

// utf8_decode (base/utf8.h) for text that goes to a font of the factory (text_font_factory.h):
// every code point as it is. A recording font draws a character beyond U+FFFF with the face's
// glyph where it has one; every other code beyond U+FFFF draws as the face's missing glyph.
int32_t decodeTextForFont(wchar_t* destination, const char* source, int32_t maxBytes);
