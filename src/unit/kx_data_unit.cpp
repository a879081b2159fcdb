#include "unit/kx_data_unit.h"

CKXDataUnit::CKXDataUnit(int /*port*/) {
    KX_TYPE_SETTING& intl = stTypeSetting[kTypeIndexIntl];
    for (auto& flag : intl.bSubEnable) flag = 1;
    intl.nLineType = 1;
    intl.nLineWidth = 3;
    stTypeSetting[kTypeIndexMotion].nLineWidth = 2;
    pDrawer = CreateDrawer(0);
}

CKXDataUnit::~CKXDataUnit() {
    clearAllMapListKXIfAttri();
    clearAllGoodsBatches();
    clearListKXMotionFull();
    DestroyDrawer(pDrawer);
    pDrawer = nullptr;
}

int CKXDataUnit::TranslateDataType(int code) {
    if (code == KX_DATATYPE_INTL) return kTypeIndexIntl;
    if (code == KX_DATATYPE_MOTION) return kTypeIndexMotion;
    return kTypeIndexOther;
}

int CKXDataUnit::InputData(const uint8_t* buffer, int length, int typeIndex, int /*code*/,
                           int frameNo) {
    if (typeIndex == kTypeIndexIntl) return parseKXIfAttriByPTS(buffer, length, frameNo);
    if (typeIndex == kTypeIndexMotion) return parseKXMotionFullByPTS(buffer, length, frameNo);
    return -1;
}

int CKXDataUnit::DrawPTS(void* display, void* window, uint32_t pts, uint32_t frameNo) {
    if (pDrawer == nullptr) return 0;
    pDrawer->SetupDrawer(display, window);
    drawKXIfAttriByPTS(display, window, frameNo, pts);
    drawKXMotionFullByPTS(display, window, frameNo, pts);
    pDrawer->CleanDrawer();
    return 0;
}

int CKXDataUnit::Draw(void* display, void* window, int /*unused*/) {
    if (pDrawer == nullptr) return 0;
    pDrawer->SetupDrawer(display, window);
    pDrawer->CleanDrawer();
    return 0;
}

int CKXDataUnit::Enable(int index, int value) {
    if (!validIndex(index)) return 1;
    KX_TYPE_SETTING& setting = stTypeSetting[index];
    setting.nEnable.store(value, std::memory_order_relaxed);
    for (auto& flag : setting.bSubEnable) flag.store(1, std::memory_order_relaxed);
    return 0;
}

int CKXDataUnit::EnableEx(int index, int classCode, int value) {
    if (!validIndex(index)) return 1;
    KX_TYPE_SETTING& setting = stTypeSetting[index];
    setting.nEnable.store(1, std::memory_order_relaxed);
    if (index != kTypeIndexIntl) return 0;

    int flag;
    switch (classCode) {
        case INTL_CLASS_FACE: flag = kSubFace; break;
        case INTL_CLASS_TRAFFIC: flag = kSubTraffic; break;
        case INTL_CLASS_BODY: flag = kSubBody; break;
        case INTL_CLASS_GOODS: flag = kSubGoods; break;
        default: return -1;
    }
    setting.bSubEnable[flag].store(static_cast<uint8_t>(value & 0xFF), std::memory_order_relaxed);
    return 0;
}

int CKXDataUnit::SetShapeLineType(int index, int value) {
    if (!validIndex(index)) return -1;
    stTypeSetting[index].nLineType.store(value, std::memory_order_relaxed);
    return 0;
}

int CKXDataUnit::SetShapeLineWidth(int index, int value) {
    if (!validIndex(index)) return -1;
    stTypeSetting[index].nLineWidth.store(value, std::memory_order_relaxed);
    return 0;
}

int CKXDataUnit::Reset(int index) {
    if (!validIndex(index)) return 1;
    if (index == kTypeIndexIntl) clearAllMapListKXIfAttri();
    if (index == kTypeIndexMotion) clearListKXMotionFull();
    return 0;
}

void CKXDataUnit::Clean() {
    clearAllMapListKXIfAttri();
    clearListKXMotionFull();
}

int CKXDataUnit::Ioctl(int, void*, int) { return 0; }

int CKXDataUnit::SetTime(int64_t, int) { return 0; }
