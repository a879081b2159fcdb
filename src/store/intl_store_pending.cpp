// Placeholder until the object store lands: nothing is stored or drawn yet.
#include "unit/kx_data_unit.h"

void CKXDataUnit::makeCopyOfKXIfData(RV_KX_INTL_OBJECT*&, const RV_KX_INTL_OBJECT*) {}
// Nulls the caller's own pointer, taken by reference, and frees nothing: makeCopyOfKXIfData above
// allocates nothing either.
void CKXDataUnit::deleteKXIfAttri(RV_KX_INTL_OBJECT*& object) { object = nullptr; }
std::string CKXDataUnit::GenerateObjectKey(int, int) { return {}; }
// This and the next two answer for any key as CKXObjectStore does for one without a separator: id
// -1, class 0, not valid.
int CKXDataUnit::GetObjectIDFromObjectKey(const std::string&) { return -1; }
int CKXDataUnit::GetClassIDFromObjectKey(const std::string&) { return 0; }
bool CKXDataUnit::IsObjectKeyValid(const std::string&) { return false; }
// CKXObjectStore returns 0 for a buffer it has filed; here 0 comes back for any input.
int CKXDataUnit::parseKXIfAttriByPTS(const uint8_t*, int, int) { return 0; }
void CKXDataUnit::updateListKXIfAttriByPTS(IntlHistory&, const RV_KX_INTL_OBJECT*) {}
void CKXDataUnit::clearMapListKXIfAttriByPTS(uint32_t, int32_t) {}
void CKXDataUnit::clearAllMapListKXIfAttri() {}
void CKXDataUnit::clearAllGoodsBatches() {}
void CKXDataUnit::drawKXIfAttriByPTS(void*, void*, uint32_t, uint32_t) {}
void CKXDataUnit::drawKXIfGoodsAttriByPTS(void*, void*, uint32_t, uint32_t, float, float) {}
