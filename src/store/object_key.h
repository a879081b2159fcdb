#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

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

// For hashed look-ups of a key; the order above is the one objects are drawn in.
struct ObjectKeyHash {
    size_t operator()(const ObjectKey& key) const noexcept {
        return std::hash<uint64_t>{}(static_cast<uint64_t>(key.classID) << 32 |
                                     static_cast<uint32_t>(key.objectID));
    }
};
