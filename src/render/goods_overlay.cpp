#include "render/label_text.h"
#include "render/overlay_common.h"

void drawIntlPayload(IBaseDrawer& drawer, const ObjectStyle& style,
                     const RV_KX_OBJECT_GOODS* payload, float sx, float sy) {
    drawObjectOverlay(
        "Info | Enter drawKXIfAtrri_Goods.\n", drawer, style, kGoodsOverlay, payload, sx, sy,
        [](const RV_KX_OBJECT_GOODS& goods, ObjectOverlay& overlay) {
            if (getMaskEnable(goods.byShowMask, 1)) overlay.spacedRow("%d", goods.nID);
            if (getMaskEnable(goods.byShowMask, 2)) overlay.box();
            OS_OutputDebugString("goods name = %.*s.\n",
                                 static_cast<int>(boundedNameLength(goods.szName,
                                                                    sizeof goods.szName)),
                                 goods.szName);
            if (getMaskEnable(goods.byShowMask, 4))
                overlay.nameBand(goods.szName, (11 * overlay.fontSize()) / 15);
        });
}
