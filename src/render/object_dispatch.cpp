#include "render/object_overlays.h"

void drawKXIfObject(IBaseDrawer& drawer, const ObjectStyle& style, const RV_KX_INTL_OBJECT& object,
                    float sx, float sy) {
    const ObjectStyle::ClassFlags& drawn = style.drawn;
    switch (object.byClassID) {
        case INTL_CLASS_FACE:
            if (drawn.face == 1) drawKXIfAtrri_Face(drawer, style, object.pObject, sx, sy);
            break;
        case INTL_CLASS_TRAFFIC:
            if (drawn.traffic == 1) drawKXIfAttri_Traffic(drawer, style, object.pObject, sx, sy);
            break;
        case INTL_CLASS_BODY:
            if (drawn.body == 1) drawKXIfAttri_Body(drawer, style, object.pObject, sx, sy);
            break;
        case INTL_CLASS_GOODS:
            if (drawn.goods == 1) drawKXIfAttri_Goods(drawer, style, object.pObject, sx, sy);
            break;
        default: break;
    }
}
