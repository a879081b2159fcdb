#include "registry/kx_data.h"

#include "unit/kx_data_unit.h"

#include <new>

CKXData* CKXData::instance() {
    // Built on first use; destroyed at unload or exit, after every unit is released.
    static CKXData registry;
    return &registry;
}

int CKXData::startup() { return 0; }

int CKXData::cleanup() { return 0; }

int CKXData::addUnit(int port) {
    if (port > kMaxPort) return kPortTooLarge;
    ZR_Guard guard(&mutexUnit);
    if (mapUnit.count(port) != 0) return kPortOpen;

    CKXDataUnit* unit = nullptr;
    try {
        unit = new (std::nothrow) CKXDataUnit(port);
    } catch (...) {
        unit = nullptr;  // the constructor failed; new has given the memory back
    }
    if (unit == nullptr) return kUnitNotCreated;
    // A port that could never draw is refused rather than kept.
    if (!unit->hasDrawer()) {
        unit->release();
        return kUnitNotCreated;
    }
    try {
        mapUnit.emplace(port, unit);
    } catch (...) {
        unit->release();
        return kUnitNotCreated;
    }
    return 0;
}

CKXDataUnit* CKXData::getUnit(int port) {
    ZR_Guard guard(&mutexUnit);
    auto it = mapUnit.find(port);
    if (it == mapUnit.end()) return nullptr;
    it->second->addRef();
    return it->second;
}

int CKXData::deleteUnit(int port) {
    CKXDataUnit* unit = takeUnit(port);
    // Outside the lock: freeing a port's grids takes long, and no other port may wait for it.
    // The unit goes now, or with the last call still running on it.
    if (unit != nullptr) unit->release();
    return 0;
}

CKXDataUnit* CKXData::takeUnit(int port) {
    ZR_Guard guard(&mutexUnit);
    auto it = mapUnit.find(port);
    if (it == mapUnit.end()) return nullptr;
    CKXDataUnit* unit = it->second;
    mapUnit.erase(it);
    return unit;
}

CKXData::~CKXData() {
    // No host thread may still be inside the library at unload, so no lock is taken.
    for (auto it = mapUnit.begin(); it != mapUnit.end();) {
        it->second->release();
        it = mapUnit.erase(it);
    }
}
