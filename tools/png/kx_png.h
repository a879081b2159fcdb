#pragma once

// RGB images to and from PNG files, through libpng.

#include <cstdint>
#include <string>
#include <vector>

namespace kxpng {

// 8-bit RGB, rows from the top down, no padding between rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Both return false and say why in *error (when given) if the file cannot be written or read.
bool writePng(const std::string& path, const Image& image, std::string* error = nullptr);
bool readPng(const std::string& path, Image& image, std::string* error = nullptr);

}  // namespace kxpng
