#pragma once

#include "base/zr_mutex.h"

#include <cstdint>

// Reference count with deletion at zero. A counted object must be created with new.
template <class T>
class ZR_Ref {
public:
    ZR_Ref() : nRefCount(1) {}
    virtual ~ZR_Ref() = default;
    ZR_Ref(const ZR_Ref&) = delete;
    ZR_Ref& operator=(const ZR_Ref&) = delete;

    int addRef() {
        ZR_Guard guard(&mutexRef);
        return ++nRefCount;
    }

    // Returns the references left, and 0 when this call destroyed the object.
    int release() {
        mutexRef.entry();
        const int32_t left = --nRefCount;
        mutexRef.exit();
        if (left == 0) {
            delete this;
            return 0;
        }
        return left;
    }

private:
    int32_t nRefCount;
    ZR_Mutex mutexRef;
};
