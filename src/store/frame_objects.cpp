/*
 * Appends an object with its own payload copy and keeps each stored envelope pointing at the
 * payload beside it.
 */
#include "store/frame_objects.h"

#include "store/intl_class.h"

#include <cstring>

void CKXFrameObjects::add(const RV_KX_INTL_OBJECT& object) {
    // Read before emplace_back: a full vector reallocates there, leaving the earlier pObject
    // values pointing into freed storage until repoint() renews them.
    const bool moves = objects_.size() == objects_.capacity();
    objects_.emplace_back();
    Entry& entry = objects_.back();
    entry.envelope = object;
    entry.envelope.pObject = nullptr;
    const size_t payloadSize = intlPayloadSize(object.byClassID);
    if (payloadSize != 0 && object.pObject != nullptr) {
        std::memcpy(&entry.payload, object.pObject, payloadSize);
        entry.envelope.pObject = &entry.payload;
    }
    if (moves) repoint();
}

void CKXFrameObjects::repoint() {
    for (Entry& entry : objects_)
        if (entry.envelope.pObject != nullptr) entry.envelope.pObject = &entry.payload;
}
