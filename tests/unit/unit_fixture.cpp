/*
 * Fills a unit with single records and counts what its stores hold, so that tests need not build
 * the input structures themselves. The input helpers set up a record in local memory and pass its
 * address to InputData together with the matching type index and data type; the record points at
 * other locals, so those pointers are good only until the call returns. The counters read the
 * stores through their inspect callbacks.
 */
#include "unit_fixture.h"

#include <cstring>

// swapDrawer hands back the drawer that was in place, which is kept for the destructor. The drawer
// member is declared before own_, so it is already built when the unit gets its address.
RecordingUnit::RecordingUnit(int width, int height)
    : drawer(width, height), own_(unit.swapDrawer(&drawer)) {}

// Members are destroyed in reverse order, the drawer before the unit, so without this swap the
// unit would be left pointing at a dead drawer.
RecordingUnit::~RecordingUnit() { unit.swapDrawer(own_); }

int inputObject(CKXDataUnit& unit, uint8_t classID, int32_t objectID, uint32_t frameNo,
                uint32_t pts, const std::string& name) {
    RV_KX_OBJECT_FACE face{};
    RV_KX_OBJECT_TRAFFIC traffic{};
    RV_KX_OBJECT_BODY body{};
    RV_KX_OBJECT_GOODS goods{};
    // Copies at most one byte less than the array holds; the zeroed last byte then ends even a
    // name that was cut.
    strncpy(face.szName, name.c_str(), sizeof face.szName - 1);
    strncpy(goods.szName, name.c_str(), sizeof goods.szName - 1);
    RV_KX_INTL_OBJECT record{};
    record.byClassID = classID;
    record.nObjectID = objectID;
    record.nFrameNo = frameNo;
    record.nPTS = pts;
    switch (classID) {
        case INTL_CLASS_FACE: record.pObject = &face; break;
        case INTL_CLASS_TRAFFIC: record.pObject = &traffic; break;
        case INTL_CLASS_BODY: record.pObject = &body; break;
        case INTL_CLASS_GOODS: record.pObject = &goods; break;
        // Any other class is passed on with a null payload pointer.
        default: break;
    }
    return unit.InputData(reinterpret_cast<const uint8_t*>(&record), sizeof record, kTypeIndexIntl,
                          KX_DATATYPE_INTL, static_cast<int>(frameNo));
}

int inputGrid(CKXDataUnit& unit, uint32_t frameNo, uint32_t pts, int32_t rows, int32_t cols,
              std::vector<uint8_t> cells) {
    const RV_KX_MOTION_FULL record{frameNo, pts, rows, cols, cells.data()};
    return unit.InputData(reinterpret_cast<const uint8_t*>(&record), sizeof record,
                          kTypeIndexMotion, KX_DATATYPE_MOTION, static_cast<int>(frameNo));
}

size_t historiesHeld(const CKXDataUnit& unit) {
    size_t held = 0;
    unit.objectStore().inspect(
        [&](const IntlHistories& histories, const GoodsBatches&) { held = histories.size(); });
    return held;
}

size_t goodsBatchesHeld(const CKXDataUnit& unit) {
    size_t held = 0;
    unit.objectStore().inspect(
        [&](const IntlHistories&, const GoodsBatches& batches) { held = batches.size(); });
    return held;
}

size_t gridsHeld(const CKXDataUnit& unit) {
    size_t held = 0;
    unit.motionStore().inspect([&](const MotionList& list) { held = list.size(); });
    return held;
}
