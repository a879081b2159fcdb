#pragma once

#include "drawer/base_drawer.h"
#include "kestrix.h"
#include "render/label_layout.h"

#include <cstdint>

// The port's settings the object renderers read, taken once per frame.
struct ObjectStyle {
    // Per class, as the port's flags: only a flag of 1 draws the class.
    struct ClassFlags {
        uint8_t face, traffic, body, goods;
    };

    int32_t lineType;  // RECT_BOLDER_FULL or RECT_BOLDER_CORNER draws boxes, any other none
    int32_t lineWidth;
    uint16_t langID;  // of the temperature label
    ClassFlags drawn;
    // The frame's placement of label columns; null or inactive: each column beside its box.
    LabelLayout* labels = nullptr;
    // How the label rows' text is drawn; name bands keep the drawer's default unless styled.
    TextStyle labelText{};
    bool rowsFollowText = false;   // rows at least 1.2 x their text's pixel size apart
    bool styledNameBands = false;  // name bands drawn and placed as the label rows are
};

// Bits count from 1 at the least significant end; 0 and anything above 8 name no bit.
bool getMaskEnable(uint8_t mask, uint32_t bit);

// One payload of the class into drawer calls. The entry line is logged first, also for a null
// payload, which draws nothing; the mask bytes then choose the box, label rows and name band.
void drawKXIfAtrri_Face(IBaseDrawer& drawer, const ObjectStyle& style, const void* payload,
                        float sx, float sy);
void drawKXIfAttri_Traffic(IBaseDrawer& drawer, const ObjectStyle& style, const void* payload,
                           float sx, float sy);
void drawKXIfAttri_Body(IBaseDrawer& drawer, const ObjectStyle& style, const void* payload,
                        float sx, float sy);
void drawKXIfAttri_Goods(IBaseDrawer& drawer, const ObjectStyle& style, const void* payload,
                         float sx, float sy);

// The box the object's renderer places, in window pixels (y down), cut to whole pixels as its
// lines are; false for a class without a renderer or without a payload.
bool objectBox(const RV_KX_INTL_OBJECT& object, float sx, float sy, __KX_RECT* box);

// The object's payload with its class's renderer when the class is drawn; classes without a
// renderer draw nothing. True when a renderer was given a payload.
bool drawKXIfObject(IBaseDrawer& drawer, const ObjectStyle& style, const RV_KX_INTL_OBJECT& object,
                    float sx, float sy);
