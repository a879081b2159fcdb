#include "unit/kx_data_unit.h"

#include "log/os_log.h"
#include "render/object_overlays.h"

namespace {

struct WindowScale {
    float sx, sy;
};

// Window pixels per analysis unit, objects and motion grids alike.
WindowScale windowScale(IBaseDrawer& drawer, void* window) {
    __KX_RECT rect = {};
    drawer.GetDrawWindowRect(window, &rect);
    return {(rect.right - rect.left) / KX_ANALYSIS_SPACE,
            (rect.bottom - rect.top) / KX_ANALYSIS_SPACE};
}

ObjectStyle objectStyle(const KX_TYPE_SETTING& setting, uint16_t langID) {
    return {setting.lineType(),
            setting.lineWidth(),
            langID,
            {setting.subEnable(kSubFace), setting.subEnable(kSubTraffic),
             setting.subEnable(kSubBody), setting.subEnable(kSubGoods)}};
}

}  // namespace

CKXDataUnit::CKXDataUnit(int /*port*/) {
    KX_TYPE_SETTING& intl = stTypeSetting[kTypeIndexIntl];
    for (auto& flag : intl.bSubEnable) flag = 1;
    intl.nLineType = 1;
    intl.nLineWidth = 3;
    stTypeSetting[kTypeIndexMotion].nLineWidth = 2;
    pDrawer = CreateDrawer(0);
}

CKXDataUnit::~CKXDataUnit() {
    objects_.clearAllMapListKXIfAttri();
    objects_.clearAllGoodsBatches();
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
    if (typeIndex == kTypeIndexIntl) return objects_.parseKXIfAttriByPTS(buffer, length, frameNo);
    if (typeIndex == kTypeIndexMotion) return parseKXMotionFullByPTS(buffer, length, frameNo);
    return -1;
}

int CKXDataUnit::DrawPTS(void* display, void* window, uint32_t pts, uint32_t frameNo) {
    if (pDrawer == nullptr) return 0;
    pDrawer->SetupDrawer(display, window);
    drawKXIfAttriByPTS(window, frameNo, pts);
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
    if (index == kTypeIndexIntl) objects_.clearAllMapListKXIfAttri();
    if (index == kTypeIndexMotion) clearListKXMotionFull();
    return 0;
}

void CKXDataUnit::Clean() {
    objects_.clearAllMapListKXIfAttri();
    clearListKXMotionFull();
}

int CKXDataUnit::Ioctl(int, void*, int) { return 0; }

int CKXDataUnit::SetTime(int64_t, int) { return 0; }

void CKXDataUnit::drawKXIfAttriByPTS(void* window, uint32_t frameNo, uint32_t pts) {
    OS_OutputDebugString("Info | Enter drawKXIfAttriByPTS.\n");
    const KX_TYPE_SETTING& setting = stTypeSetting[kTypeIndexIntl];
    if (setting.enable() != 1) return;
    const WindowScale scale = windowScale(*pDrawer, window);
    objects_.selectFrameObjects(frameNo, pts, frameObjects_);
    const ObjectStyle style = objectStyle(setting, wLangID);
    for (size_t i = 0; i < frameObjects_.size(); ++i)
        drawKXIfObject(*pDrawer, style, frameObjects_[i], scale.sx, scale.sy);
    OS_OutputDebugString("Info | Leave drawKXIfAttriByPTS.\n");
}
