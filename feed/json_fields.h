#pragma once

// The JSON lines reader's field reading: each field checked for its type and range, a refusal
// naming the field, what it holds and what it should hold.

#include "kestrix_feed.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kxfeed {

// A line's failure: its code and what to tell the host.
struct LineError {
    int code;
    std::string message;
};

[[noreturn]] void schemaError(const std::string& message);

// Runs `read`, and puts the place it reads in front of what it reports.
template <typename Read>
void within(const std::string& place, Read read) {
    try {
        read();
    } catch (LineError& e) {
        e.message = place + ": " + e.message;
        throw;
    }
}

// Deepest nesting of arrays and objects outside strings: the parser's tree is only built for
// lines that stay within KXF_JSON_MAX_DEPTH.
size_t nestingDepth(const std::string& line);

std::string named(const std::string& name);
// A value as the line gives it, cut short. ASCII only, so that the cut never splits a character.
std::string shown(const nlohmann::json& value);
std::string integerRange(int64_t low, int64_t high);

const nlohmann::json* field(const nlohmann::json& object, const char* name);
double numberField(const nlohmann::json& object, const char* name, double fallback);
// `label` names the value in messages.
int64_t integerValue(const nlohmann::json* value, const std::string& label, int64_t low,
                     int64_t high);
int64_t integerField(const nlohmann::json& object, const char* name, int64_t low, int64_t high);
int64_t optionalInteger(const nlohmann::json& object, const char* name, int64_t low, int64_t high);
std::string stringField(const nlohmann::json& object, const char* name);
// "#rrggbb" as 0xRRGGBB, or `fallback` when the field is missing.
uint32_t colorField(const nlohmann::json& object, const char* name, uint32_t fallback);
// true or false, `fallback` when missing.
bool booleanField(const nlohmann::json& object, const char* name, bool fallback);

}  // namespace kxfeed
