/*
 * Copies a bounded name byte by byte and clears what remains of the copied range; a null source or
 * destination leaves everything untouched.
 */
#include "render/utf8_to_ansi.h"

#include <cstring>

void Utf8ToAnsi(const char* source, uint32_t sourceLength, char* destination,
                uint32_t destinationSize) {
    if (source == nullptr || destination == nullptr) return;
    const uint32_t limit = sourceLength < destinationSize ? sourceLength : destinationSize;
    uint32_t i = 0;
    for (; i < limit && source[i] != '\0'; ++i) destination[i] = source[i];
    if (i < limit) memset(destination + i, 0, limit - i);
}
