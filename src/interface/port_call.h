#pragma once

#include "registry/kx_data.h"
#include "unit/kx_data_unit.h"

#include <utility>

// Runs work on a port's unit with one reference held for the call, and keeps every exception
// inside the library. Returns notOpen when the port is not open; when something inside throws
// (memory ran out), the reference is still dropped, the port stays usable and `failed` is returned.
template <class Work>
int withPortUnit(int port, int notOpen, int failed, Work&& work) noexcept {
    CKXDataUnit* unit = nullptr;
    try {
        unit = CKXData::instance()->getUnit(port);
    } catch (...) {
        return notOpen;
    }
    if (unit == nullptr) return notOpen;
    int result = failed;
    try {
        result = std::forward<Work>(work)(*unit);
    } catch (...) {
        result = failed;
    }
    unit->release();
    return result;
}
