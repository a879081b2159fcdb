/*
 * Finds an element's attribute by name and turns attribute text into numbers or trimmed strings,
 * the parsers answering false for null text and for anything left over after the number.
 */
#include "onvif_values.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kxfeed {

const char* attribute(const char** attributes, const char* name) {
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
    }
    return nullptr;
}

// Whatever the host's locale.
bool parseNumber(const char* text, double& value) {
    if (text == nullptr) return false;
    while (*text == ' ') ++text;
    const char* end = text + std::strlen(text);
    while (end > text && end[-1] == ' ') --end;
    if (*text == '+') ++text;
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool parseInteger(const char* text, int64_t low, int64_t high, int64_t& value) {
    if (text == nullptr) return false;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    // `12px` stops at the p and is refused; an integer outside low..high has already been written
    // to `value`, so callers must go by the result.
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

std::string trimmed(std::string text) {
    // Text of white space alone becomes empty here, and the npos + 1 of the next line wraps to 0.
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

}  // namespace kxfeed
