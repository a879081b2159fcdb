#pragma once

#include <fstream>
#include <sstream>
#include <string>

// A fixture of tests/feed/fixtures as bytes.
inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KESTRIX_FEED_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
