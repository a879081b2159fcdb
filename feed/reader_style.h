#pragma once

// What the readers' objects show and their colour, per class, as the host sets it.

#include "kestrix_feed.h"

namespace kxfeed {

struct ClassStyle {
    uint32_t show;
    uint32_t color;
};

class StyleTable {
public:
    const ClassStyle& of(uint8_t classID) const { return styles_[slot(classID)]; }
    // KXF_ERR_ARGUMENT for a class that is none of the four.
    int set(uint8_t classID, uint32_t show, uint32_t color);

private:
    static int slot(uint8_t classID);
    // Face, vehicle, body, goods: green, cyan, yellow, magenta.
    ClassStyle styles_[4] = {{KXF_SHOW_DEFAULT, 0x00FF00},
                             {KXF_SHOW_DEFAULT, 0x00FFFF},
                             {KXF_SHOW_DEFAULT, 0xFFFF00},
                             {KXF_SHOW_DEFAULT, 0xFF00FF}};
};

}  // namespace kxfeed
