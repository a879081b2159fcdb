#include "render/object_overlays.h"

bool drawKXIfObject(IBaseDrawer& drawer, const ObjectStyle& style, const RV_KX_INTL_OBJECT& object,
                    float sx, float sy) {
    const ObjectStyle::ClassFlags& drawn = style.drawn;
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
