#include "store/object_store.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace {

constexpr char kKeySeparator = '.';

// Leading white space, an optional sign, then digits up to the first other character; 0 without
// digits. Hand-made keys may hold any number, so the value saturates at the int range.
int leadingInteger(const std::string& text, size_t from, size_t to) {
    size_t at = from;
    while (at < to && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < to && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < to && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

std::string CKXObjectStore::GenerateObjectKey(int objectID, int classID) {
    return std::to_string(classID) + kKeySeparator + std::to_string(objectID);
}

int CKXObjectStore::GetObjectIDFromObjectKey(const std::string& key) {
    const size_t separator = key.find(kKeySeparator);
    if (separator == std::string::npos) return -1;
    return leadingInteger(key, separator + 1, key.size());
}

int CKXObjectStore::GetClassIDFromObjectKey(const std::string& key) {
    const size_t separator = key.find(kKeySeparator);
    if (separator == std::string::npos) return 0;
    return leadingInteger(key, 0, separator);
}

bool CKXObjectStore::IsObjectKeyValid(const std::string& key) {
    return GetObjectIDFromObjectKey(key) > 0;
}
