/*
 * Ties the four object classes to their default colours and to the slots of the style table; a
 * class outside them gets colour 0 and is refused by the setter.
 */
#include "reader_style.h"

namespace kxfeed {

uint32_t defaultColor(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return KXF_COLOR_FACE;
        case INTL_CLASS_TRAFFIC: return KXF_COLOR_VEHICLE;
        case INTL_CLASS_BODY: return KXF_COLOR_BODY;
        case INTL_CLASS_GOODS: return KXF_COLOR_GOODS;
        default: return 0;
    }
}

// The numbers follow the order of the initialisers of `styles_`, so the two change together.
int StyleTable::slot(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return 0;
        case INTL_CLASS_TRAFFIC: return 1;
        case INTL_CLASS_BODY: return 2;
        case INTL_CLASS_GOODS: return 3;
        default: return -1;
    }
}

int StyleTable::set(uint8_t classID, uint32_t show, uint32_t color) {
    const int at = slot(classID);
    if (at < 0) return KXF_ERR_ARGUMENT;
    styles_[at] = {show, color};
    return KXF_OK;
}

}  // namespace kxfeed
