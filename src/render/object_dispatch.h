#pragma once

#include "drawer/base_drawer.h"
#include "kestrix.h"
#include "render/object_overlays.h"

// The renderers' side of the object class table (store/intl_class.h): the unit visits an
// object's class and hands its payload here as the class's record, with the class's flag index.

// Draws the payload with its record's renderer when the port's flag at flagIndex is 1. True when
// a renderer was given a payload; a null one logs the renderer's entry line only.
template <typename Record>
bool drawIntlPayloadIfEnabled(IBaseDrawer& drawer, const ObjectStyle& style, int flagIndex,
                              const Record* payload, float sx, float sy) {
    if (flagIndex < 0 || flagIndex >= kClassFlagCount || style.drawn[flagIndex] != 1) return false;
    drawIntlPayload(drawer, style, payload, sx, sy);
    return payload != nullptr;
}

// The box a renderer places for a payload, in window pixels (y down), cut to whole pixels as its
// lines are.
__KX_RECT placedBox(const ObjectPlacement& placement, float sx, float sy);

template <typename Record>
__KX_RECT payloadBox(const Record& payload, float sx, float sy) {
    return placedBox(placementOf(payload), sx, sy);
}
