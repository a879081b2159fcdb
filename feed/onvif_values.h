#pragma once

// Attribute values of the ONVIF reader's elements, read in the C locale's form.

#include <cstdint>
#include <string>

namespace kxfeed {

// The attribute's value, or null.
const char* attribute(const char** attributes, const char* name);
// A finite decimal number, spaces around it allowed.
bool parseNumber(const char* text, double& value);
bool parseInteger(const char* text, int64_t low, int64_t high, int64_t& value);
std::string trimmed(std::string text);

}  // namespace kxfeed
