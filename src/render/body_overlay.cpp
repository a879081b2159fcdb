#include "render/overlay_common.h"

void drawIntlPayload(IBaseDrawer& drawer, const ObjectStyle& style,
                     const RV_KX_OBJECT_BODY* payload, float sx, float sy) {
    drawObjectOverlay(
        "Info | Enter drawKXIfAttri_Body.\n", drawer, style, kBodyOverlay, payload, sx, sy,
        [](const RV_KX_OBJECT_BODY& body, ObjectOverlay& overlay) {
            if (getMaskEnable(body.byShowMask, 1))
                overlay.spacedRow("ID=%ld", static_cast<long>(body.nID));
            if (getMaskEnable(body.byShowMask, 2)) overlay.box();
            if (getMaskEnable(body.byShowMask, 3))
                overlay.spacedRow("Scroe=%0.3f", static_cast<double>(body.fScore));
        });
}
