#pragma once

// What the readers' objects show and their colour, per class, as the host sets it.

#include "kestrix_feed.h"

namespace kxfeed {

struct ClassStyle {
    uint32_t show;
    uint32_t color;
};

// KXF_COLOR_* of the class; 0 for a class that is none of the four.
uint32_t defaultColor(uint8_t classID);

class StyleTable {
public:
    // The class must be one of the four (the readers only make those).
    const ClassStyle& of(uint8_t classID) const { return styles_[slot(classID)]; }
    // KXF_ERR_ARGUMENT for a class that is none of the four.
    int set(uint8_t classID, uint32_t show, uint32_t color);

private:
    static int slot(uint8_t classID);
    ClassStyle styles_[4] = {{KXF_SHOW_DEFAULT, KXF_COLOR_FACE},
                             {KXF_SHOW_DEFAULT, KXF_COLOR_VEHICLE},
                             {KXF_SHOW_DEFAULT, KXF_COLOR_BODY},
                             {KXF_SHOW_DEFAULT, KXF_COLOR_GOODS}};
};

}  // namespace kxfeed
