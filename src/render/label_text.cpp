#include "render/label_text.h"

#include "text/utf8_decode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The text fills the buffer to `length` bytes after a cut; a trailing partial character would
// reach the text drawer as a wrong glyph.
void dropSplitCharacter(char* text, size_t length) {
    size_t lead = length;
    while (lead > 0 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    --lead;
    if (lead + static_cast<size_t>(utf8SequenceLength(static_cast<uint8_t>(text[lead]))) > length)
        memset(text + lead, 0, length - lead);
}

}  // namespace

void formatLabelV(char* buffer, size_t size, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) return;
    memset(buffer, 0, size);
    const int written = vsnprintf(buffer, size, format, args);
    if (written < 0) {
        memset(buffer, 0, size);
        return;
    }
    if (static_cast<size_t>(written) >= size) dropSplitCharacter(buffer, size - 1);
}

size_t boundedNameLength(const char* field, size_t fieldLength) {
    if (field == nullptr) return 0;
    const void* end = memchr(field, '\0', fieldLength);
    return end == nullptr ? fieldLength : static_cast<const char*>(end) - field;
}
