#include "log/os_log.h"
#include "store/object_store.h"

#include <new>

bool CKXObjectStore::makeCopyOfKXIfData(IntlEntries& destination,
                                        const RV_KX_INTL_OBJECT* source) {
    OS_OutputDebugString("Info | Enter makeCopyOfKXIfData.\n");
    if (source == nullptr) return false;
    // A drawn class without its payload cannot be drawn: store nothing rather than a half record.
    if (StoredIntlObject::lacksPayload(*source)) return false;
    try {
        destination.emplace_back(*source);
    } catch (const std::bad_alloc&) {
        // The deque gives the strong guarantee at its ends: the entries are as they were.
        return false;
    }
    return true;
}

void CKXObjectStore::deleteKXIfAttri(IntlEntries& entries) {
    OS_OutputDebugString("Info | Enter deleteKXIfAttri.\n");
    if (entries.empty()) return;
    entries.pop_front();
}
