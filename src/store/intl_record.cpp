#include "log/os_log.h"
#include "store/intl_class.h"
#include "store/object_store.h"

#include <cstring>
#include <new>

void CKXObjectStore::makeCopyOfKXIfData(RV_KX_INTL_OBJECT*& destination,
                                        const RV_KX_INTL_OBJECT* source) {
    OS_OutputDebugString("Info | Enter makeCopyOfKXIfData.\n");
    if (source == nullptr) return;
    const size_t payloadSize = intlPayloadSize(source->byClassID);
    // A drawn class without its payload cannot be drawn: store nothing rather than a half record.
    if (payloadSize != 0 && source->pObject == nullptr) return;

    // Value-initialised: padding and pObject start as zero bytes.
    destination = new (std::nothrow) RV_KX_INTL_OBJECT();
    RV_KX_INTL_OBJECT* copy = destination;
    if (copy == nullptr) return;
    copy->byClassID = source->byClassID;
    copy->nObjectID = source->nObjectID;
    copy->byReserved = source->byReserved;
    copy->nPTS = source->nPTS;
    copy->nFrameNo = source->nFrameNo;
    copy->nReserved = source->nReserved;
    if (payloadSize == 0) return;

    void* payload = ::operator new(payloadSize, std::nothrow);
    if (payload == nullptr) {
        deleteKXIfAttri(destination);
        return;
    }
    std::memcpy(payload, source->pObject, payloadSize);
    copy->pObject = payload;
}

void CKXObjectStore::deleteKXIfAttri(RV_KX_INTL_OBJECT*& object) {
    OS_OutputDebugString("Info | Enter deleteKXIfAttri.\n");
    if (object == nullptr) return;
    if (hasIntlPayload(object->byClassID) && object->pObject != nullptr)
        ::operator delete(object->pObject);
    delete object;
    object = nullptr;
}
