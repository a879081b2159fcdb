#pragma once

#include "drawer/base_drawer.h"
#include "kestrix.h"
#include "render/label_layout.h"

#include <cstdint>

// As many class flags as the port keeps (KX_TYPE_SETTING::bSubEnable).
constexpr int kClassFlagCount = 4;

// The port's settings the object renderers read, taken once per frame.
struct ObjectStyle {
    int32_t lineType;  // RECT_BOLDER_FULL or RECT_BOLDER_CORNER draws boxes, any other none
    int32_t lineWidth;
    uint16_t langID;  // of the temperature label
    // The port's flag of each class, at the class's flag index (store/intl_class.h): only a flag
    // of 1 draws the class.
    uint8_t drawn[kClassFlagCount];
    // The frame's placement of label columns; null or inactive: each column beside its box.
    LabelLayout* labels = nullptr;
    // How the label rows' text is drawn; name bands keep the drawer's default unless styled.
    TextStyle labelText{};
    bool rowsFollowText = false;   // rows at least 1.2 x their text's pixel size apart
    bool styledNameBands = false;  // name bands drawn and placed as the label rows are
};

// Bits count from 1 at the least significant end; 0 and anything above 8 name no bit.
bool getMaskEnable(uint8_t mask, uint32_t bit);

// The renderer of each class, picked by its payload record's type: the payload into drawer calls,
// at sx, sy window pixels per analysis unit. Its entry line (named for the class in the log) comes
// first, also for a null payload, which draws nothing; the mask bytes then choose the box, label
// rows and name band.
void drawIntlPayload(IBaseDrawer&, const ObjectStyle&, const RV_KX_OBJECT_FACE*, float, float);
void drawIntlPayload(IBaseDrawer&, const ObjectStyle&, const RV_KX_OBJECT_TRAFFIC*, float, float);
void drawIntlPayload(IBaseDrawer&, const ObjectStyle&, const RV_KX_OBJECT_BODY*, float, float);
void drawIntlPayload(IBaseDrawer&, const ObjectStyle&, const RV_KX_OBJECT_GOODS*, float, float);

// The placement fields every payload record carries at the same offsets.
struct ObjectPlacement {
    uint32_t dwColor;
    int16_t nCenterX;
    int16_t nCenterY;
    int16_t nHalfWidth;
    int16_t nHalfHeight;
};

template <typename Record>
ObjectPlacement placementOf(const Record& record) {
    return {record.dwColor, record.nCenterX, record.nCenterY, record.nHalfWidth,
            record.nHalfHeight};
}
