// Placeholder until the object renderers land: nothing is drawn yet, but each renderer already
// writes the log lines of the real one, so dispatch can be followed.
#include "log/os_log.h"
#include "unit/kx_data_unit.h"

bool CKXDataUnit::getMaskEnable(uint8_t, uint32_t) { return false; }

void CKXDataUnit::drawKXIfAtrri_Face(const void* payload, float, float) {
    OS_OutputDebugString("Info | Enter drawKXIfAtrri_Face.\n");
    if (payload == nullptr) return;
    const auto* face = static_cast<const RV_KX_OBJECT_FACE*>(payload);
    OS_OutputDebugString("mask fe = %x, name = %.*s.\n", static_cast<unsigned>(face->byShowMaskEx),
                         static_cast<int>(sizeof face->szName), face->szName);
}

void CKXDataUnit::drawKXIfAttri_Traffic(const void*, float, float) {
    OS_OutputDebugString("Info | Enter drawKXIfAttri_Traffic.\n");
}

void CKXDataUnit::drawKXIfAttri_Body(const void*, float, float) {
    OS_OutputDebugString("Info | Enter drawKXIfAttri_Body.\n");
}

void CKXDataUnit::drawKXIfAttri_Goods(const void* payload, float, float) {
    OS_OutputDebugString("Info | Enter drawKXIfAtrri_Goods.\n");
    if (payload == nullptr) return;
    const auto* goods = static_cast<const RV_KX_OBJECT_GOODS*>(payload);
    OS_OutputDebugString("goods name = %.*s.\n", static_cast<int>(sizeof goods->szName),
                         goods->szName);
}
