/*
 * Reads typed values out of a parsed JSON object and refuses wrong ones by throwing LineError. The
 * readers look a field up with `field`, return a default where a missing one is allowed, and
 * otherwise check type and range before converting. Messages are put together by `named`, `shown`
 * and `integerRange`, so they quote the field, its value and what was expected.
 */
#include "json_fields.h"

#include <algorithm>
#include <string>

using json = nlohmann::json;

namespace kxfeed {

void schemaError(const std::string& message) { throw LineError{KXF_ERR_SCHEMA, message}; }

// Works on the raw text, before anything has shown it to be JSON, so a closing bracket with
// nothing open is ignored rather than wrapping the count. {"a":[1],"b":"[["} gives 2, as brackets
// inside a string do not count.
size_t nestingDepth(const std::string& line) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::string named(const std::string& name) { return "\"" + name + "\""; }

std::string shown(const json& value) {
    std::string text = value.dump(-1, ' ', true);
    // 45 characters and the three dots make 48 again.
    if (text.size() > 48) text = text.substr(0, 45) + "...";
    return text;
}

std::string integerRange(int64_t low, int64_t high) {
    return "an integer from " + std::to_string(low) + " to " + std::to_string(high);
}

const json* field(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

double numberField(const json& object, const char* name, double fallback) {
    const json* value = field(object, name);
    if (value == nullptr) return fallback;
    if (!value->is_number()) schemaError(named(name) + " is " + shown(*value) + ", not a number");
    return value->get<double>();
}

// The unsigned test has to come before the signed reads: 18446744073709551615 would read as -1 in
// int64 and could pass a range that allows negatives. A number written as 5.0 is refused, being
// floating point to the parser.
int64_t integerValue(const json* value, const std::string& label, int64_t low, int64_t high) {
    if (value == nullptr) schemaError(label + " is missing (" + integerRange(low, high) + ")");
    // Integers too large for int64 parse as unsigned or as floating point; both are out of range.
    const bool fits = value->is_number_integer() &&
                      !(value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(high)) &&
                      value->get<int64_t>() >= low && value->get<int64_t>() <= high;
    if (!fits) schemaError(label + " is " + shown(*value) + ", not " + integerRange(low, high));
    return value->get<int64_t>();
}

int64_t integerField(const json& object, const char* name, int64_t low, int64_t high) {
    return integerValue(field(object, name), named(name), low, high);
}

// A missing field gives 0 without a range check.
int64_t optionalInteger(const json& object, const char* name, int64_t low, int64_t high) {
    return field(object, name) != nullptr ? integerField(object, name, low, high) : 0;
}

std::string stringField(const json& object, const char* name) {
    const json* value = field(object, name);
    if (value == nullptr) return std::string();
    if (!value->is_string()) schemaError(named(name) + " is " + shown(*value) + ", not a string");
    return value->get<std::string>();
}

uint32_t colorField(const json& object, const char* name, uint32_t fallback) {
    const json* value = field(object, name);
    if (value == nullptr) return fallback;
    const std::string text = value->is_string() ? value->get<std::string>() : std::string();
    // The digits are checked first because stoul would stop quietly at a wrong character, or throw
    // its own exception. "#ff8000" gives 0xFF8000.
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        schemaError(named(name) + " is " + shown(*value) + ", not \"#rrggbb\"");
    }
    return static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

bool booleanField(const json& object, const char* name, bool fallback) {
    const json* value = field(object, name);
    if (value == nullptr) return fallback;
    if (!value->is_boolean())
        schemaError(named(name) + " is " + shown(*value) + ", not true or false");
    return value->get<bool>();
}

}  // namespace kxfeed
