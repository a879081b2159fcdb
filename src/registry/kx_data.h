#pragma once

#include "base/zr_mutex.h"

#include <cstdint>
#include <map>

class CKXDataUnit;

// The process-wide port registry. Each map entry owns one reference to its unit.
class CKXData {
public:
    static constexpr int kMaxPort = 512;
    static constexpr int kPortTooLarge = -1;
    static constexpr int kPortOpen = -2;
    static constexpr int kUnitNotCreated = -3;

    static CKXData* instance();
    static int startup();
    static int cleanup();

    int addUnit(int port);
    // The caller owns one reference of a non-null result and must release() it once.
    CKXDataUnit* getUnit(int port);
    int deleteUnit(int port);
    // Time spent waiting for the registry's lock (benchmarks).
    uint64_t lockWaitNanoseconds() const { return mutexUnit.waitedNanoseconds(); }

    virtual ~CKXData();

private:
    CKXData() = default;
    // Removes the port from the map; the caller owns the map's reference of a non-null result.
    CKXDataUnit* takeUnit(int port);

    std::map<int32_t, CKXDataUnit*> mapUnit;
    ZR_Mutex mutexUnit;
};
