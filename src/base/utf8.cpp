/*
 * Decodes UTF-8 one character at a time: the lead byte alone sets the length, the sequence is
 * checked for a zero byte, and only then are its bytes combined.
 */
#include "base/utf8.h"

static_assert(sizeof(wchar_t) == 4, "code units are stored as 32-bit wchar_t");

namespace {

// Three-byte sequences reach the last return, where the 0xFFFF mask drops the lead's marker bits:
// E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
wchar_t combine(const unsigned char* bytes, int continuations) {
    if (continuations == 0) return bytes[0];
    if (continuations == 1) return static_cast<wchar_t>(((bytes[0] & 0x1F) << 6) + (bytes[1] & 0x3F));
    if (continuations == 3)
        return static_cast<wchar_t>(((bytes[0] & 0x07) << 18) + ((bytes[1] & 0x3F) << 12) +
                                    ((bytes[2] & 0x3F) << 6) + (bytes[3] & 0x3F));
    // 0xF8 to 0xFF begin no UTF-8 character; they are read as three-byte leads.
    return static_cast<wchar_t>(((bytes[0] << 12) & 0xFFFF) + ((bytes[1] & 0x3F) << 6) +
                                (bytes[2] & 0x3F));
}

}  // namespace

int32_t utf8_decode(wchar_t* destination, const char* source, int32_t maxBytes) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    int32_t consumed = 0;
    int32_t written = 0;
    bool terminated = false;
    while (consumed < maxBytes) {
        const unsigned char* at = bytes + consumed;
        const int continuations = utf8SequenceLength(at[0]) - 1;
        // A character cut by the terminator never finished: drop it and end there.
        terminated = at[0] == 0;
        // Testing terminated before reading at[i] ends the scan at the first zero.
        for (int i = 1; i <= continuations && !terminated; ++i) terminated = at[i] == 0;
        if (terminated) break;
        destination[written++] = combine(at, continuations);
        consumed += 1 + continuations;
    }
    destination[written] = 0;
    // For "ab", maxBytes 2 returns 2 because the zero is not reached; maxBytes 3 returns 3.
    return written + (terminated ? 1 : 0);
}

int utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead <= 0xDF) return 2;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 3;
}
