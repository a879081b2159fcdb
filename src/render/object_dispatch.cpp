/*
 * Routes an object to the code for its class by byClassID, which also decides how the untyped
 * payload is read. objectBox computes the box alone and ignores the port's class flags, while
 * drawKXIfObject checks the flag first and then hands the payload to the class's renderer. Both
 * return false for a class they do not know.
 */
#include "render/object_overlays.h"

#include "drawer/pixel_truncation.h"
#include "render/overlay_common.h"

namespace {

template <typename Record>
ObjectPlacement placementOfPayload(const void* payload) {
    // The cast trusts the caller's choice of Record: byClassID must match what pObject really
    // points to.
    return placementOf(*static_cast<const Record*>(payload));
}

}  // namespace

bool objectBox(const RV_KX_INTL_OBJECT& object, float sx, float sy, __KX_RECT* box) {
    if (object.pObject == nullptr) return false;
    ObjectPlacement p;
    switch (object.byClassID) {
        case INTL_CLASS_FACE: p = placementOfPayload<RV_KX_OBJECT_FACE>(object.pObject); break;
        case INTL_CLASS_TRAFFIC: p = placementOfPayload<RV_KX_OBJECT_TRAFFIC>(object.pObject); break;
        case INTL_CLASS_BODY: p = placementOfPayload<RV_KX_OBJECT_BODY>(object.pObject); break;
        case INTL_CLASS_GOODS: p = placementOfPayload<RV_KX_OBJECT_GOODS>(object.pObject); break;
        default: return false;
    }
    // Edges are scaled first and cut afterwards: cx 100, hw 25 and sx 0.5 give 37.5 and 62.5, cut
    // to 37 and 62. The top comes from cy + hh, so with a positive hh it is the smaller number
    // only when sy is negative.
    const int32_t cx = p.nCenterX, cy = p.nCenterY, hw = p.nHalfWidth, hh = p.nHalfHeight;
    const auto cut = [](int32_t analysis, float scale) {
        return static_cast<float>(truncateToInt32(static_cast<float>(analysis) * scale));
    };
    *box = {cut(cx - hw, sx), cut(cy + hh, sy), cut(cx + hw, sx), cut(cy - hh, sy)};
    return true;
}

bool drawKXIfObject(IBaseDrawer& drawer, const ObjectStyle& style, const RV_KX_INTL_OBJECT& object,
                    float sx, float sy) {
    const ObjectStyle::ClassFlags& drawn = style.drawn;
    // A null payload still goes to the renderer, which logs its entry line; only the result tells
    // the caller that nothing was drawn.
    const bool hasPayload = object.pObject != nullptr;
    switch (object.byClassID) {
        case INTL_CLASS_FACE:
            if (drawn.face != 1) return false;
            drawKXIfAtrri_Face(drawer, style, object.pObject, sx, sy);
            return hasPayload;
        case INTL_CLASS_TRAFFIC:
            if (drawn.traffic != 1) return false;
            drawKXIfAttri_Traffic(drawer, style, object.pObject, sx, sy);
            return hasPayload;
        case INTL_CLASS_BODY:
            if (drawn.body != 1) return false;
            drawKXIfAttri_Body(drawer, style, object.pObject, sx, sy);
            return hasPayload;
        case INTL_CLASS_GOODS:
            if (drawn.goods != 1) return false;
            drawKXIfAttri_Goods(drawer, style, object.pObject, sx, sy);
            return hasPayload;
        default: return false;
    }
}
