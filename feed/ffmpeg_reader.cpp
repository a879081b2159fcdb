// AVDetectionBBoxHeader side data of a decoded frame to a batch.

#include "ffmpeg_reader.h"

#include "api_guard.h"
#include "reader_sink.h"
#include "record_builder.h"

extern "C" {
#include <libavutil/detection_bbox.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace kxfeed;

namespace {

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

float confidenceOf(const AVRational& r) {
    return r.den != 0 ? static_cast<float>(static_cast<double>(r.num) / r.den) : 0.0f;
}

// A label field ends at its zero byte or at the end of the field.
std::string labelOf(const char (&field)[AV_DETECTION_BBOX_LABEL_NAME_MAX_SIZE]) {
    return std::string(field, strnlen(field, sizeof field));
}

// The array the header points at lies inside the side data, also for hostile offsets.
bool boxesFit(const AVDetectionBBoxHeader& header, size_t size) {
    // An entry larger than the struct is accepted, as read steps by bbox_size and copies only the
    // struct; a smaller one would make that copy run past the entry.
    if (header.bbox_size < sizeof(AVDetectionBBox) || header.bboxes_offset > size) return false;
    const size_t room = size - header.bboxes_offset;
    // Dividing the room avoids a product of count and size that could overflow; bbox_size is not
    // zero after the check above.
    return header.nb_bboxes <= room / header.bbox_size;
}

}  // namespace

// The defaults go in directly, since they are already lower case and distinct; setLabel can change
// their class later.
kxf_ffmpeg_reader::kxf_ffmpeg_reader() {
    const std::pair<const char*, uint8_t> defaults[] = {
        {"face", INTL_CLASS_FACE},         {"person", INTL_CLASS_BODY},
        {"human", INTL_CLASS_BODY},        {"pedestrian", INTL_CLASS_BODY},
        {"car", INTL_CLASS_TRAFFIC},       {"vehicle", INTL_CLASS_TRAFFIC},
        {"truck", INTL_CLASS_TRAFFIC},     {"bus", INTL_CLASS_TRAFFIC},
        {"motorcycle", INTL_CLASS_TRAFFIC}, {"bicycle", INTL_CLASS_TRAFFIC},
        {"license_plate", INTL_CLASS_TRAFFIC}};
    for (const auto& entry : defaults) labels.emplace_back(entry.first, entry.second);
}

int kxf_ffmpeg_reader::setLabel(const std::string& label, uint8_t classID) {
    const std::string key = lowerCase(label);
    for (auto& entry : labels) {
        if (entry.first == key) {
            entry.second = classID;
            return KXF_OK;
        }
    }
    // Only a new label needs room: one already held can change its class even when the table is
    // full. The 11 defaults count towards the limit.
    if (labels.size() >= KXF_FFMPEG_MAX_LABELS) return KXF_ERR_LIMIT;
    labels.emplace_back(key, classID);
    return KXF_OK;
}

uint8_t kxf_ffmpeg_reader::classOf(const std::string& label) const {
    const std::string key = lowerCase(label);
    for (const auto& entry : labels) {
        if (entry.first == key) return entry.second;
    }
    // An unknown label is still shown, as goods; to leave a label out it must be held with class
    // 0.
    return INTL_CLASS_GOODS;
}

int kxf_ffmpeg_reader::read(const uint8_t* sideData, size_t size, int width, int height,
                            kxf_batch& batch) const {
    // Emptied before any check, so refused side data leaves no boxes of an earlier frame behind.
    clearBatch(batch);
    if (sideData == nullptr) return KXF_OK;
    if (size < sizeof(AVDetectionBBoxHeader) || width <= 0 || height <= 0) return KXF_ERR_SCHEMA;
    AVDetectionBBoxHeader header;
    // Copied out because a plain byte pointer promises no alignment for the struct.
    std::memcpy(&header, sideData, sizeof header);
    if (!boxesFit(header, size)) return KXF_ERR_SCHEMA;
    for (uint32_t i = 0; i < header.nb_bboxes; ++i) {
        AVDetectionBBox box;
        std::memcpy(&box, sideData + header.bboxes_offset + size_t(i) * header.bbox_size, sizeof box);
        const std::string label = labelOf(box.detect_label);
        const uint8_t classID = classOf(label);
        // Class 0 drops the box, but the index still advances: with the second of three boxes
        // dropped, the ids are 0 and 2.
        if (classID == 0) continue;
        const ClassStyle& style = styles.of(classID);
        kxf_object object{};
        // The id is the box's position in this frame's side data, so it does not follow an object
        // from frame to frame.
        object.id = static_cast<int32_t>(i);
        object.box = kxf_box{KXF_SPACE_PIXELS, double(box.x), double(box.y), double(box.w),
                             double(box.h), uint32_t(width), uint32_t(height)};
        object.show = style.show;
        object.color = style.color;
        const float confidence = confidenceOf(box.detect_confidence);
        // Stays an error for a class without a case below, so such a box is refused rather than
        // silently lost.
        int status = KXF_ERR_ARGUMENT;
        switch (classID) {
            case INTL_CLASS_FACE: {
                kxf_face_info info{};
                info.score = confidence;
                status = addFace(batch, object, info, std::string());
                break;
            }
            case INTL_CLASS_BODY: status = addBody(batch, object, confidence); break;
            // Vehicles get type 0 and no plate, and their confidence is not passed on; the same
            // goes for the confidence of goods, which keep the label in its original case as their
            // name.
            case INTL_CLASS_TRAFFIC: status = addVehicle(batch, object, 0, std::string()); break;
            case INTL_CLASS_GOODS: status = addGoods(batch, object, label); break;
            default: break;
        }
        // All or nothing: one box that cannot be added discards those added before it and ends the
        // read with its status.
        if (status != KXF_OK) {
            clearBatch(batch);
            return status;
        }
    }
    return KXF_OK;
}

extern "C" {

kxf_ffmpeg_reader* kxf_ffmpeg_new(void) {
    return made([] { return new kxf_ffmpeg_reader(); });
}

void kxf_ffmpeg_free(kxf_ffmpeg_reader* reader) { delete reader; }

int kxf_ffmpeg_set_label(kxf_ffmpeg_reader* reader, const char* label, uint8_t classID) {
    if (reader == nullptr || label == nullptr) return KXF_ERR_ARGUMENT;
    // 0 is accepted besides the four classes because read skips boxes whose label maps to it.
    if (classID != 0 && classID != INTL_CLASS_FACE && classID != INTL_CLASS_TRAFFIC &&
        classID != INTL_CLASS_BODY && classID != INTL_CLASS_GOODS) {
        return KXF_ERR_ARGUMENT;
    }
    // Turning the label into a std::string can already throw, so it happens inside the guard.
    return guarded([&] { return reader->setLabel(label, classID); });
}

int kxf_ffmpeg_set_style(kxf_ffmpeg_reader* reader, uint8_t classID, uint32_t show,
                         uint32_t color) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    return reader->styles.set(classID, show, color);
}

int kxf_ffmpeg_read(kxf_ffmpeg_reader* reader, const struct AVFrame* frame, kxf_batch* batch) {
    if (reader == nullptr || frame == nullptr || batch == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] {
        const AVFrameSideData* side =
            av_frame_get_side_data(frame, AV_FRAME_DATA_DETECTION_BBOXES);
        // A frame without detections is a normal result, and the batch must not keep the previous
        // frame's boxes.
        if (side == nullptr) {
            clearBatch(*batch);
            return KXF_OK;
        }
        return reader->read(side->data, side->size, frame->width, frame->height, *batch);
    });
}

}  // extern "C"
