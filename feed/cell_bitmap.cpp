/*
 * Three steps that can feed one another: text to packed bytes, packed bytes to a bitmap, bitmap to
 * one byte a cell. The two decoders empty their output first and can leave part of a result in it
 * when they return false, so it counts only on true. cellsOfBitmap has no failure result and
 * leaves zeros where the bitmap is short.
 */
#include "cell_bitmap.h"

namespace kxfeed {

namespace {

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t bits = 0;
    int held = 0;
    size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0 || padding > 0) return false;
        // Bits already written out shift off the top; only the lowest held bits, at most 12, still
        // matter.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    // Six leftover bits cannot end a quantum; more than two padding characters never occur.
    return held != 6 && padding <= 2;
}

bool unpackBits(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    for (size_t i = 0; i < packed.size() && out.size() < limit;) {
        // Read as signed: 2 copies the next 3 bytes, -2 (0xFE) repeats the next byte 3 times.
        const auto header = static_cast<int8_t>(packed[i++]);
        if (header >= 0) {
            const size_t count = static_cast<size_t>(header) + 1;
            if (i + count > packed.size()) return false;
            for (size_t k = 0; k < count && out.size() < limit; ++k) out.push_back(packed[i + k]);
            i += count;
        } else if (header != -128) { // -128 is a no-op by the format
            if (i >= packed.size()) return false;
            const size_t count = static_cast<size_t>(1 - header);
            for (size_t k = 0; k < count && out.size() < limit; ++k) out.push_back(packed[i]);
            ++i;
        }
    }
    return true;
}

std::vector<uint8_t> cellsOfBitmap(const std::vector<uint8_t>& bitmap, int32_t rows, int32_t cols) {
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    std::vector<uint8_t> cells(count, 0);
    for (size_t i = 0; i < count && i / 8 < bitmap.size(); ++i) {
        // Cell 0 is bit 7 of byte 0, cell 9 is bit 6 of byte 1.
        cells[i] = (bitmap[i / 8] >> (7 - i % 8)) & 1;
    }
    return cells;
}

}  // namespace kxfeed
