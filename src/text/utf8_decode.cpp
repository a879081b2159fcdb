/*
 * Hands text bound for a font to utf8_decode with nothing changed.
 */
#include "text/utf8_decode.h"

int32_t decodeTextForFont(wchar_t* destination, const char* source, int32_t maxBytes) {
    return utf8_decode(destination, source, maxBytes);
}
