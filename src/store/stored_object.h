#pragma once

#include "kestrix.h"
#include "store/intl_class.h"

#include <cstdint>

// One record as a store or a frame keeps it: the envelope with its own copy of the payload in
// one value, so that entries are held by value and go with their payload. pObject points at the
// value's own payload (null for a class without one); a copy points at the copy's.
struct StoredIntlObject : RV_KX_INTL_OBJECT {
    // The envelope's fields one by one, so padding is zero whatever the source holds there, and
    // the payload of a drawn class when the source has one.
    explicit StoredIntlObject(const RV_KX_INTL_OBJECT& source);
    StoredIntlObject(const StoredIntlObject& other) noexcept;
    StoredIntlObject& operator=(const StoredIntlObject& other) noexcept;

    // A drawn class whose payload pointer is null: nothing to draw, so the stores keep none.
    static bool lacksPayload(const RV_KX_INTL_OBJECT& record);

private:
    void copyPayloadFrom(const void* payload);

    // Room for the payload of any class of the table, aligned for each.
    alignas(IntlClasses::payloadAlignment) unsigned char payload_[IntlClasses::largestPayload];
};

// The largest payload beside the envelope: the per-entry figure of the memory bounds.
static_assert(sizeof(StoredIntlObject) == sizeof(RV_KX_INTL_OBJECT) + sizeof(RV_KX_OBJECT_FACE),
              "a stored entry is its envelope and the largest payload");
