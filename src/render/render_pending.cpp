// Placeholder until the object renderers land: nothing is drawn yet.
#include "unit/kx_data_unit.h"

bool CKXDataUnit::getMaskEnable(uint8_t, uint32_t) { return false; }
void CKXDataUnit::drawKXIfAtrri_Face(const void*, float, float) {}
void CKXDataUnit::drawKXIfAttri_Traffic(const void*, float, float) {}
void CKXDataUnit::drawKXIfAttri_Body(const void*, float, float) {}
void CKXDataUnit::drawKXIfAttri_Goods(const void*, float, float) {}
