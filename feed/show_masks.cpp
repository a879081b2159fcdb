/*
 * Turns one word of KXF_SHOW flags into the mask byte of each record class. The public functions
 * each hand their class's tables to maskOf, so the tables alone decide which flag sets which bit,
 * and a flag without an entry there is dropped.
 */
#include "show_masks.h"

#include "kestrix_feed.h"

#include <utility>

namespace kxfeed {

namespace {

struct FlagBit {
    uint32_t flag;
    uint8_t bit; // the record's mask bit, 1 = least significant
};

template <size_t N>
uint8_t maskOf(uint32_t show, const FlagBit (&table)[N]) {
    // Bits count from 1, so an entry must hold 1 to 8. ID and NAME on goods give 1 << 0 and 1 <<
    // 3, mask 0x09.
    uint8_t mask = 0;
    for (const FlagBit& entry : table) {
        if (show & entry.flag) mask |= static_cast<uint8_t>(1u << (entry.bit - 1));
    }
    return mask;
}

const FlagBit kFace[] = {{KXF_SHOW_ID, 1},      {KXF_SHOW_BOX, 2},   {KXF_SHOW_CONFIDENCE, 3},
                         {KXF_SHOW_QUALITY, 4}, {KXF_SHOW_POSE, 5},  {KXF_SHOW_FUZZY, 6},
                         {KXF_SHOW_SIZE, 7},    {KXF_SHOW_SCORE, 8}};
// A second byte is needed because kFace already takes all eight bits of the first.
const FlagBit kFaceEx[] = {{KXF_SHOW_NAME, 1}, {KXF_SHOW_TEMPERATURE, 2}};
const FlagBit kVehicle[] = {{KXF_SHOW_ID, 1}, {KXF_SHOW_BOX, 2}, {KXF_SHOW_TYPE, 3}};
const FlagBit kBody[] = {{KXF_SHOW_ID, 1}, {KXF_SHOW_BOX, 2}, {KXF_SHOW_SCORE, 3}};
// Bit 3 of the goods mask has no meaning; the name band is bit 4.
const FlagBit kGoods[] = {{KXF_SHOW_ID, 1}, {KXF_SHOW_BOX, 2}, {KXF_SHOW_NAME, 4}};

}  // namespace

FaceMasks faceMasks(uint32_t show) { return {maskOf(show, kFace), maskOf(show, kFaceEx)}; }
uint8_t vehicleMask(uint32_t show) { return maskOf(show, kVehicle); }
uint8_t bodyMask(uint32_t show) { return maskOf(show, kBody); }
uint8_t goodsMask(uint32_t show) { return maskOf(show, kGoods); }

}  // namespace kxfeed
