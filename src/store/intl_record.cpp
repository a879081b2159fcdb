#include "log/os_log.h"
#include "store/object_store.h"

bool CKXObjectStore::makeCopyOfKXIfData(IntlEntries& destination,
                                        const RV_KX_INTL_OBJECT* source) {
    OS_OutputDebugString("Info | Enter makeCopyOfKXIfData.\n");
    if (source == nullptr) return false;
    // A drawn class without its payload cannot be drawn: store nothing rather than a half record.
    if (StoredIntlObject::lacksPayload(*source)) return false;
    return destination.tryPushBack(*source);
}

void CKXObjectStore::deleteKXIfAttri(IntlEntries& entries) {
    OS_OutputDebugString("Info | Enter deleteKXIfAttri.\n");
    entries.popFront();
}
