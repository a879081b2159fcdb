#pragma once

#include <cstdint>

// An object's key: its class and its id. Objects are drawn in the order of their keys' texts
// "<class>.<id>" compared byte by byte (so id 10 comes before id 9, and class 200 before 48),
// which this order reproduces without making the text.
struct ObjectKey {
    uint8_t classID = 0;
    int32_t objectID = 0;
};

bool operator<(const ObjectKey& a, const ObjectKey& b);
inline bool operator==(const ObjectKey& a, const ObjectKey& b) {
    return a.classID == b.classID && a.objectID == b.objectID;
}
inline bool operator!=(const ObjectKey& a, const ObjectKey& b) { return !(a == b); }
