/*
 * Draws a traffic object's ID row, box and type row through drawObjectOverlay, whose callback
 * tests byShowMask once for each.
 */
#include "render/overlay_common.h"

void drawIntlPayload(IBaseDrawer& drawer, const ObjectStyle& style,
                     const RV_KX_OBJECT_TRAFFIC* payload, float sx, float sy) {
    drawObjectOverlay(
        "Info | Enter drawKXIfAttri_Traffic.\n", drawer, style, kTrafficOverlay, payload, sx, sy,
        [](const RV_KX_OBJECT_TRAFFIC& traffic, ObjectOverlay& overlay) {
            // long is 64 bits here: the unsigned number prints whole.
            if (getMaskEnable(traffic.byShowMask, 1))
                overlay.spacedRow("ID=%ld", static_cast<long>(traffic.nID));
            // The three tests stand apart, so a mask can ask for either row without the box.
            if (getMaskEnable(traffic.byShowMask, 2)) overlay.box();
            if (getMaskEnable(traffic.byShowMask, 3))
                overlay.spacedRow("Type=%ld", static_cast<long>(traffic.byType));
        });
}
