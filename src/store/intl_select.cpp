#include "log/os_log.h"
#include "render/object_overlays.h"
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

ObjectStyle objectStyle(const KX_TYPE_SETTING& setting, uint16_t langID) {
    return {setting.lineType(),
            setting.lineWidth(),
            langID,
            {setting.subEnable(kSubFace), setting.subEnable(kSubTraffic),
             setting.subEnable(kSubBody), setting.subEnable(kSubGoods)}};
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
            if (chosen != nullptr)
                drawKXIfObject(*pDrawer, objectStyle(stTypeSetting[kTypeIndexIntl], wLangID),
                               *chosen, sx, sy);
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
    for (const RV_KX_INTL_OBJECT* object : *chosen)
        drawKXIfObject(*pDrawer, objectStyle(stTypeSetting[kTypeIndexIntl], wLangID), *object, sx,
                       sy);
}
