#include "log/os_log.h"
#include "store/frame_match.h"
#include "store/intl_limits.h"
#include "unit/kx_data_unit.h"

namespace {

// The wrapped PTS distance of an entry when it matches the drawn frame, kNoDistance otherwise.
uint32_t matchDistance(const RV_KX_INTL_OBJECT& entry, uint32_t frameNo, uint32_t pts,
                       uint32_t frameWindow, uint32_t ptsTolerance) {
    if (!withinFrameWindow(entry.nFrameNo, frameNo, frameWindow)) return kNoDistance;
    return wrappedPtsDistance(entry.nPTS, pts, ptsTolerance);
}

// The nearest entry; of equal distances the older one stays chosen.
const RV_KX_INTL_OBJECT* chooseHistoryEntry(const IntlHistory& history, uint32_t frameNo,
                                            uint32_t pts) {
    const RV_KX_INTL_OBJECT* chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const RV_KX_INTL_OBJECT* entry : history) {
        const uint32_t distance =
            matchDistance(*entry, frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance);
        if (distance < best) {
            chosen = entry;
            best = distance;
        }
    }
    return chosen;
}

// Only a batch's first record is matched; of equal distances the lower frame number stays chosen.
const GoodsBatch* chooseGoodsBatch(const std::map<int32_t, GoodsBatch>& batches, uint32_t frameNo,
                                   uint32_t pts) {
    const GoodsBatch* chosen = nullptr;
    uint32_t best = kNoDistance;
    for (const auto& entry : batches) {
        const GoodsBatch& batch = entry.second;
        if (batch.empty()) continue;
        const uint32_t distance =
            matchDistance(*batch.front(), frameNo, pts, kGoodsFrameWindow, kGoodsPtsTolerance);
        if (distance < best) {
            chosen = &batch;
            best = distance;
        }
    }
    return chosen;
}

bool classDrawn(const KX_TYPE_SETTING& setting, int flag) { return setting.subEnable(flag) == 1; }

void dispatchObject(CKXDataUnit& unit, const RV_KX_INTL_OBJECT& object, float sx, float sy) {
    const KX_TYPE_SETTING& setting = unit.stTypeSetting[kTypeIndexIntl];
    switch (object.byClassID) {
        case INTL_CLASS_FACE:
            if (classDrawn(setting, kSubFace)) unit.drawKXIfAtrri_Face(object.pObject, sx, sy);
            break;
        case INTL_CLASS_TRAFFIC:
            if (classDrawn(setting, kSubTraffic))
                unit.drawKXIfAttri_Traffic(object.pObject, sx, sy);
            break;
        case INTL_CLASS_BODY:
            if (classDrawn(setting, kSubBody)) unit.drawKXIfAttri_Body(object.pObject, sx, sy);
            break;
        case INTL_CLASS_GOODS:
            if (classDrawn(setting, kSubGoods)) unit.drawKXIfAttri_Goods(object.pObject, sx, sy);
            break;
        default: break;
    }
}

bool firstIsGoods(const GoodsBatch& batch) {
    return !batch.empty() && batch.front()->byClassID == INTL_CLASS_GOODS;
}

}  // namespace

void CKXDataUnit::drawKXIfAttriByPTS(void* display, void* window, uint32_t frameNo, uint32_t pts) {
    OS_OutputDebugString("Info | Enter drawKXIfAttriByPTS.\n");
    if (stTypeSetting[kTypeIndexIntl].enable() != 1) return;
    if (pDrawer == nullptr) return;
    ZR_Guard guard(&mutexIntl);

    __KX_RECT rect = {};
    pDrawer->GetDrawWindowRect(window, &rect);
    const float sx = (rect.right - rect.left) / KX_ANALYSIS_SPACE;
    const float sy = (rect.bottom - rect.top) / KX_ANALYSIS_SPACE;

    if (!mapIntlByKey.empty()) {
        for (const auto& entry : mapIntlByKey) {
            const RV_KX_INTL_OBJECT* chosen = chooseHistoryEntry(entry.second, frameNo, pts);
            if (chosen != nullptr) dispatchObject(*this, *chosen, sx, sy);
        }
    } else if (!mapGoodsByPTS.empty() && firstIsGoods(mapGoodsByPTS.begin()->second)) {
        drawKXIfGoodsAttriByPTS(display, window, frameNo, pts, sx, sy);
    }
    OS_OutputDebugString("Info | Leave drawKXIfAttriByPTS.\n");
}

void CKXDataUnit::drawKXIfGoodsAttriByPTS(void* /*display*/, void* /*window*/, uint32_t frameNo,
                                          uint32_t pts, float sx, float sy) {
    const GoodsBatch* chosen = chooseGoodsBatch(mapGoodsByPTS, frameNo, pts);
    if (chosen == nullptr) return;
    for (const RV_KX_INTL_OBJECT* object : *chosen) dispatchObject(*this, *object, sx, sy);
}
