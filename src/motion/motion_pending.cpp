// Placeholder until the motion store lands: nothing is stored or drawn yet.
#include "unit/kx_data_unit.h"

// Reports success for every input, even a null buffer, without reading it.
int CKXDataUnit::parseKXMotionFullByPTS(const uint8_t*, int, int) { return 0; }
void CKXDataUnit::updateListKXMotionFullByPTS(MotionList&, const RV_KX_MOTION_FULL*) {}
void CKXDataUnit::clearListKXMotionFullByPTS(uint32_t, int32_t) {}
void CKXDataUnit::clearListKXMotionFull() {}
void CKXDataUnit::makeCopyOfKXMotionFull(RV_KX_MOTION_FULL*&, const RV_KX_MOTION_FULL*) {}
// Only forgets the pointer and frees nothing; makeCopyOfKXMotionFull above leaves its destination
// alone, so it hands out no record to free.
void CKXDataUnit::deleteMotionFull(RV_KX_MOTION_FULL*& record) { record = nullptr; }
void CKXDataUnit::drawKXMotionFullByPTS(void*, void*, uint32_t, uint32_t) {}
void CKXDataUnit::drawKXMotionFullData(int32_t, int32_t, const uint8_t*, float, float) {}
