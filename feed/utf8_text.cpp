#include "utf8_text.h"

#include <cstdint>

namespace kxfeed {

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead one.
size_t sequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The second byte's narrower ranges rule out overlong forms, surrogates and values past U+10FFFF.
bool secondByteFits(uint8_t lead, uint8_t second) {
    switch (lead) {
        case 0xE0: return second >= 0xA0 && second <= 0xBF;
        case 0xED: return second >= 0x80 && second <= 0x9F;
        case 0xF0: return second >= 0x90 && second <= 0xBF;
        case 0xF4: return second >= 0x80 && second <= 0x8F;
        default: return isContinuation(second);
    }
}

}  // namespace

bool isUtf8(const char* text, size_t length) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; i < length;) {
        const size_t n = sequenceLength(bytes[i]);
        if (n == 0 || i + n > length) return false;
        if (n > 1 && !secondByteFits(bytes[i], bytes[i + 1])) return false;
        for (size_t k = 2; k < n; ++k) {
            if (!isContinuation(bytes[i + k])) return false;
        }
        i += n;
    }
    return true;
}

std::string cutToCharacters(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && isContinuation(static_cast<uint8_t>(text[end]))) --end;
    return text.substr(0, end);
}

}  // namespace kxfeed
