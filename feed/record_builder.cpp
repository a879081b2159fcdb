/*
 * Turns objects into zeroed, fixed-layout payloads and files them in a batch. The add calls for
 * objects test room and box, then numbers or text, before they touch the batch, so a refused
 * object leaves no trace; then they fill a payload and pass it to addRecord. Envelopes, payloads
 * and texts are parallel vectors: one index means one object in all three, with goods kept at the
 * end. The motion grid stands apart, at most one a batch, until clearBatch empties everything.
 */
#include "record_builder.h"

#include "box_mapping.h"
#include "show_masks.h"
#include "utf8_text.h"

#include <cmath>
#include <cstring>

namespace kxfeed {

namespace {

// dwColor holds red in byte 0; hosts write colours as 0xRRGGBB.
uint32_t recordColor(uint32_t rgb) {
    // 0xFF8000 becomes 0x0080FF: red moves down to byte 0, green stays, blue moves up.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

bool finite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Well-formed UTF-8 without a zero byte, which would end the record's field early.
bool textFits(const std::string& text) {
    return text.find('\0') == std::string::npos && isUtf8(text.data(), text.size());
}

template <typename Record>
std::unique_ptr<uint8_t[]> newPayload(Record*& record) {
    // The trailing () zeroes the bytes, so fields that nobody sets read 0 and texts end in a zero
    // without one being written.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[sizeof(Record)]());
    record = reinterpret_cast<Record*>(bytes.get());
    return bytes;
}

// The fields every payload has at the same offsets.
template <typename Record>
void placeCommon(Record& record, const kxf_object& object, const AnalysisBox& box) {
    record.nID = static_cast<decltype(record.nID)>(object.id);
    record.dwColor = recordColor(object.color);
    record.nCenterX = box.centerX;
    record.nCenterY = box.centerY;
    record.nHalfWidth = box.halfWidth;
    record.nHalfHeight = box.halfHeight;
}

template <size_t N>
void writeText(char (&field)[N], const std::string& text) {
    // At most N - 1 bytes are copied, which leaves the field's last byte at the zero newPayload
    // put there.
    const std::string kept = cutToCharacters(text, N - 1);
    std::memcpy(field, kept.data(), kept.size());
}

int checkRoom(const kxf_batch& batch, const kxf_object& object, AnalysisBox& box) {
    if (batch.envelopes.size() >= KXF_MAX_OBJECTS) return KXF_ERR_FULL;
    return toAnalysisBox(object.box, box);
}

}  // namespace

void addRecord(kxf_batch& batch, uint8_t classID, int32_t id, std::unique_ptr<uint8_t[]> payload,
               std::string text) {
    RV_KX_INTL_OBJECT envelope{};
    envelope.byClassID = classID;
    envelope.nObjectID = id;
    // The raw pointer stays good after the move below, since moving a unique_ptr doesn't move its
    // bytes; the batch's payloads own them.
    envelope.pObject = payload.get();
    // Goods last: a buffer that starts with goods is stored as a goods batch, not as histories.
    size_t at = batch.envelopes.size();
    // With five envelopes of which two are goods, a face goes in at index 3, before the goods, and
    // another goods at 5.
    if (classID != INTL_CLASS_GOODS) at -= batch.goodsCount;
    // Growing all three vectors first means a failed allocation throws before any insert, so they
    // can't end up with different lengths.
    batch.envelopes.reserve(batch.envelopes.size() + 1);
    batch.payloads.reserve(batch.payloads.size() + 1);
    batch.texts.reserve(batch.texts.size() + 1);
    batch.envelopes.insert(batch.envelopes.begin() + at, envelope);
    batch.payloads.insert(batch.payloads.begin() + at, std::move(payload));
    batch.texts.insert(batch.texts.begin() + at, std::move(text));
    if (classID == INTL_CLASS_GOODS) ++batch.goodsCount;
}

namespace {

// A payload of the class's record with the box and colour placed, filled in by `fill`, added to
// the batch with its text.
template <class Record, class Fill>
int addPlaced(kxf_batch& batch, uint8_t classID, const kxf_object& object, const AnalysisBox& box,
              Fill fill, std::string text = std::string()) {
    Record* record = nullptr;
    auto payload = newPayload(record);
    placeCommon(*record, object, box);
    fill(*record);
    addRecord(batch, classID, object.id, std::move(payload), std::move(text));
    return KXF_OK;
}

}  // namespace

int addFace(kxf_batch& batch, const kxf_object& object, const kxf_face_info& info,
            const std::string& name) {
    AnalysisBox box{};
    if (int status = checkRoom(batch, object, box)) return status;
    // NaN or infinity in any of the six values refuses the whole face.
    if (!finite({info.score, info.pitch, info.roll, info.yaw, info.fuzzy, info.temperature})) {
        return KXF_ERR_RANGE;
    }
    if (!textFits(name)) return KXF_ERR_TEXT;
    RV_KX_OBJECT_FACE* face = nullptr;
    auto payload = newPayload(face);
    placeCommon(*face, object, box);
    const FaceMasks masks = faceMasks(object.show);
    face->byShowMask = masks.show;
    face->byShowMaskEx = masks.showEx;
    face->byConfidence = info.confidence;
    face->byQuality = info.quality;
    face->nSize = info.size;
    face->fScore = info.score;
    face->fPitch = info.pitch;
    face->fRoll = info.roll;
    face->fYaw = info.yaw;
    face->fFuzzy = info.fuzzy;
    face->fTemperature = info.temperature;
    writeText(face->szName, name);
    addRecord(batch, INTL_CLASS_FACE, object.id, std::move(payload), std::string());
    return KXF_OK;
}

int addVehicle(kxf_batch& batch, const kxf_object& object, uint8_t type, const std::string& plate) {
    AnalysisBox box{};
    if (int status = checkRoom(batch, object, box)) return status;
    if (!textFits(plate)) return KXF_ERR_TEXT;
    // The plate goes into the batch's texts, cut to 255 bytes, while face and goods names are
    // written into the record itself.
    return addPlaced<RV_KX_OBJECT_TRAFFIC>(
        batch, INTL_CLASS_TRAFFIC, object, box,
        [&](RV_KX_OBJECT_TRAFFIC& vehicle) {
            vehicle.byShowMask = vehicleMask(object.show);
            vehicle.byType = type;
        },
        cutToCharacters(plate, 255));
}

int addBody(kxf_batch& batch, const kxf_object& object, float score) {
    AnalysisBox box{};
    if (int status = checkRoom(batch, object, box)) return status;
    if (!finite({score})) return KXF_ERR_RANGE;
    return addPlaced<RV_KX_OBJECT_BODY>(batch, INTL_CLASS_BODY, object, box,
                                        [&](RV_KX_OBJECT_BODY& body) {
                                            body.byShowMask = bodyMask(object.show);
                                            body.fScore = score;
                                        });
}

int addGoods(kxf_batch& batch, const kxf_object& object, const std::string& name) {
    AnalysisBox box{};
    if (int status = checkRoom(batch, object, box)) return status;
    if (!textFits(name)) return KXF_ERR_TEXT;
    return addPlaced<RV_KX_OBJECT_GOODS>(batch, INTL_CLASS_GOODS, object, box,
                                         [&](RV_KX_OBJECT_GOODS& goods) {
                                             goods.byShowMask = goodsMask(object.show);
                                             writeText(goods.szName, name);
                                         });
}

int setMotion(kxf_batch& batch, int32_t rows, int32_t cols, const uint8_t* cells) {
    if (cells == nullptr) return KXF_ERR_ARGUMENT;
    if (batch.hasMotion) return KXF_ERR_FULL;
    // The library keeps no grid with more cells a side than analysis units: they would be 0 wide.
    if (rows <= 0 || cols <= 0 || rows > KX_ANALYSIS_SPACE || cols > KX_ANALYSIS_SPACE ||
        rows > KXF_MAX_MOTION_CELLS / cols) {
        // Dividing the limit instead of multiplying the sides avoids int32_t overflow; cols is
        // known to be above 0 by then.
        return KXF_ERR_RANGE;
    }
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    // A copy, so the caller's buffer need not outlive the call.
    batch.cells.assign(cells, cells + count);
    // The library takes exactly 1 as motion.
    for (uint8_t& cell : batch.cells) cell = cell != 0 ? 1 : 0;
    batch.motion = RV_KX_MOTION_FULL{};
    batch.motion.nRows = rows;
    batch.motion.nCols = cols;
    // Points into `batch.cells`, so that vector must not be resized while the motion record is in
    // use.
    batch.motion.pCells = batch.cells.data();
    batch.hasMotion = true;
    return KXF_OK;
}

// Frees the payloads, so pointers taken from earlier envelopes are dead afterwards; the vectors
// keep their capacity for the next frame. goodsCount must go back to 0 with them, or addRecord
// would work out a wrong index.
void clearBatch(kxf_batch& batch) {
    batch.envelopes.clear();
    batch.payloads.clear();
    batch.texts.clear();
    batch.goodsCount = 0;
    batch.cells.clear();
    batch.motion = RV_KX_MOTION_FULL{};
    batch.hasMotion = false;
}

}  // namespace kxfeed
