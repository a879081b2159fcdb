#pragma once

#include <string>
#include <vector>

// Writes RGB bytes, rows from the top down, as a PNG file. False when the file cannot be written.
bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgbTopDown);
