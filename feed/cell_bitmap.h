#pragma once

// ONVIF's ActiveCells: base64 of a PackBits-compressed bitmap, one bit a cell, the most
// significant bit first, row by row.

#include <cstdint>
#include <string>
#include <vector>

namespace kxfeed {

// False for characters outside the base64 alphabet (white space is skipped) or a broken end.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);

// Unpacks at most `limit` bytes; false for a run that reads past the input.
bool unpackBits(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& out);

// rows x cols bytes of 0 and 1 from the bitmap; cells the bitmap does not reach stay 0.
std::vector<uint8_t> cellsOfBitmap(const std::vector<uint8_t>& bitmap, int32_t rows, int32_t cols);

}  // namespace kxfeed
