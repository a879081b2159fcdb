#include "store/stored_object.h"

#include <cstring>

StoredIntlObject::StoredIntlObject(const RV_KX_INTL_OBJECT& source) : RV_KX_INTL_OBJECT() {
    byClassID = source.byClassID;
    nObjectID = source.nObjectID;
    byReserved = source.byReserved;
    nPTS = source.nPTS;
    nFrameNo = source.nFrameNo;
    nReserved = source.nReserved;
    copyPayloadFrom(source.pObject);
}

StoredIntlObject::StoredIntlObject(const StoredIntlObject& other) noexcept : RV_KX_INTL_OBJECT(other) {
    pObject = nullptr;
    copyPayloadFrom(other.pObject);
}

StoredIntlObject& StoredIntlObject::operator=(const StoredIntlObject& other) noexcept {
    if (this == &other) return *this;
    RV_KX_INTL_OBJECT::operator=(other);
    pObject = nullptr;
    copyPayloadFrom(other.pObject);
    return *this;
}

bool StoredIntlObject::lacksPayload(const RV_KX_INTL_OBJECT& record) {
    return hasIntlPayload(record.byClassID) && record.pObject == nullptr;
}

void StoredIntlObject::copyPayloadFrom(const void* payload) {
    const size_t payloadSize = intlPayloadSize(byClassID);
    if (payloadSize == 0 || payload == nullptr) return;
    std::memcpy(payload_, payload, payloadSize);
    pObject = payload_;
}
