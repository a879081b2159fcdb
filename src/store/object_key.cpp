#include "store/object_key.h"

#include "store/object_store.h"

#include <cctype>
#include <cstdint>
#include <climits>

namespace {

constexpr char kKeySeparator = '.';

uint32_t digitCount(uint32_t value) {
    uint32_t digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

uint32_t dropDigits(uint32_t value, uint32_t count) {
    for (; count > 0; --count) value /= 10;
    return value;
}

// The order of two numbers' decimal texts compared byte by byte, a prefix before the longer text,
// from the numbers: with as many digits the texts compare as the numbers; otherwise the longer
// one's leading digits decide, and on a tie the shorter text is its prefix and goes first.
int compareDecimalTexts(uint32_t a, uint32_t b) {
    const uint32_t digitsA = digitCount(a), digitsB = digitCount(b);
    if (digitsA > digitsB) return -compareDecimalTexts(b, a);
    if (digitsA == digitsB) return a < b ? -1 : (a > b ? 1 : 0);
    const uint32_t leading = dropDigits(b, digitsB - digitsA);
    return a <= leading ? -1 : 1;
}

// The digits of an id without its sign; INT32_MIN's too.
uint32_t magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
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
// parts first and, for one class, as their id parts; the minus sign sorts below every digit.
bool operator<(const ObjectKey& a, const ObjectKey& b) {
    if (a.classID != b.classID) return compareDecimalTexts(a.classID, b.classID) < 0;
    if (a.objectID == b.objectID) return false;
    const bool negativeA = a.objectID < 0, negativeB = b.objectID < 0;
    if (negativeA != negativeB) return negativeA;
    return compareDecimalTexts(magnitude(a.objectID), magnitude(b.objectID)) < 0;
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
