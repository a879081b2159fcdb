#include "store/object_key.h"

#include "store/object_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

constexpr char kKeySeparator = '.';

// Decimal text of a value, as std::to_string writes it, on the stack.
struct DecimalText {
    explicit DecimalText(int64_t value) {
        length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    }
    char digits[24];
    size_t length;
};

// Byte-wise comparison of two texts, a prefix before the longer text: std::string's order.
int compareTexts(const DecimalText& a, const DecimalText& b) {
    const int common = std::memcmp(a.digits, b.digits, std::min(a.length, b.length));
    if (common != 0) return common;
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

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

// The separator sorts below every digit and the minus sign, so the texts compare as their class
// parts first and, for one class, as their id parts.
bool operator<(const ObjectKey& a, const ObjectKey& b) {
    if (a.classID != b.classID) {
        const int byClass = compareTexts(DecimalText(a.classID), DecimalText(b.classID));
        if (byClass != 0) return byClass < 0;
    }
    if (a.objectID == b.objectID) return false;
    return compareTexts(DecimalText(a.objectID), DecimalText(b.objectID)) < 0;
}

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
