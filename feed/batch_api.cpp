// The record builder and kxf_send as exported.

#include "api_guard.h"
#include "record_builder.h"

#include <cmath>

using namespace kxfeed;

namespace {

// Building a std::string from a null pointer is undefined, so null becomes the empty text.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

extern "C" {

kxf_batch* kxf_batch_new(void) {
    // A throwing allocation becomes a null handle here. The caller owns the batch and ends it with
    // kxf_batch_free.
    return made([] { return new kxf_batch(); });
}

void kxf_batch_free(kxf_batch* batch) { delete batch; }

void kxf_batch_clear(kxf_batch* batch) {
    if (batch != nullptr) clearBatch(*batch);
}

int kxf_face(kxf_batch* batch, const kxf_object* object, const kxf_face_info* info) {
    // Tested outside guarded(), here and in the calls below, because it turns exceptions into
    // codes and dereferencing null throws none.
    if (batch == nullptr || object == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] {
        // A null info stands for a zeroed one, whose null name textOf turns into an empty text.
        const kxf_face_info none{};
        const kxf_face_info& values = info != nullptr ? *info : none;
        return addFace(*batch, *object, values, textOf(values.name));
    });
}

int kxf_vehicle(kxf_batch* batch, const kxf_object* object, uint8_t type, const char* plate) {
    if (batch == nullptr || object == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] { return addVehicle(*batch, *object, type, textOf(plate)); });
}

int kxf_body(kxf_batch* batch, const kxf_object* object, float score) {
    if (batch == nullptr || object == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] { return addBody(*batch, *object, score); });
}

int kxf_goods(kxf_batch* batch, const kxf_object* object, const char* name) {
    if (batch == nullptr || object == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] { return addGoods(*batch, *object, textOf(name)); });
}

int kxf_motion(kxf_batch* batch, int32_t rows, int32_t cols, const uint8_t* cells) {
    if (batch == nullptr) return KXF_ERR_ARGUMENT;
    return guarded([&] { return setMotion(*batch, rows, cols, cells); });
}

// Stamps the whole batch, then hands over objects, motion and the completed report, in that order.
// The first call that fails ends the send with KXF_ERR_PORT, and what the port took before it is
// not withdrawn. The records stay in the batch, so it can be sent again under another stamp.
int kxf_send(kxf_batch* batch, int port, uint32_t frameNo, uint32_t pts) {
    if (batch == nullptr) return KXF_ERR_ARGUMENT;
    // Stamps are 16 bits wide: 70000 becomes 4464.
    pts &= 0xFFFF;
    for (RV_KX_INTL_OBJECT& envelope : batch->envelopes) {
        envelope.nFrameNo = frameNo;
        envelope.nPTS = pts;
    }
    batch->motion.nFrameNo = frameNo;
    batch->motion.nPTS = pts;
    // The input call takes the host's frame number as a signed int, in the same numbering.
    const int inputFrame = static_cast<int>(frameNo);
    // An empty batch skips the input call but still reaches the report below.
    if (!batch->envelopes.empty()) {
        const int length = static_cast<int>(batch->envelopes.size() * sizeof(RV_KX_INTL_OBJECT));
        if (KX_InputCommonData(port, KX_DATATYPE_INTL, batch->envelopes.data(), length,
                               inputFrame) != 0) {
            return KXF_ERR_PORT;
        }
    }
    if (batch->hasMotion &&
        KX_InputCommonData(port, KX_DATATYPE_MOTION, &batch->motion, sizeof(RV_KX_MOTION_FULL),
                           inputFrame) != 0) {
        return KXF_ERR_PORT;
    }
    // A batch is everything the analyser found in its frame: a port drawing complete reports
    // then drops whatever the batch no longer holds, also when it holds nothing.
    KX_REPORT report = {sizeof report, KX_REPORT_ALL, frameNo, pts};
    if (KX_Ioctl(port, KX_IOCTL_REPORT_COMPLETE, &report, sizeof report) != 0) return KXF_ERR_PORT;
    return KXF_OK;
}

// The pointer leads into the batch's own vector, so it must not be kept once records are added or
// cleared or the batch is freed. The count is written for a null batch too, as 0.
const RV_KX_INTL_OBJECT* kxf_batch_objects(const kxf_batch* batch, size_t* count) {
    if (count != nullptr) *count = batch != nullptr ? batch->envelopes.size() : 0;
    return batch != nullptr && !batch->envelopes.empty() ? batch->envelopes.data() : nullptr;
}

const RV_KX_MOTION_FULL* kxf_batch_motion(const kxf_batch* batch) {
    return batch != nullptr && batch->hasMotion ? &batch->motion : nullptr;
}

// Null means either an index past the end or a record without text. The characters belong to the
// batch.
const char* kxf_batch_text(const kxf_batch* batch, size_t index) {
    if (batch == nullptr || index >= batch->texts.size() || batch->texts[index].empty()) {
        return nullptr;
    }
    return batch->texts[index].c_str();
}

uint32_t kxf_pts_from_seconds(double seconds) {
    // The finite test comes after the multiplication, so it catches seconds that overflow in
    // milliseconds as well as NaN and infinity.
    const double ms = std::round(seconds * 1000.0);
    if (!std::isfinite(ms)) return 0;
    // Modulo 65536 of a value beyond int64: fmod keeps it exact.
    double wrapped = std::fmod(ms, 65536.0);
    // fmod keeps the sign of its first operand: -0.001 s is -1 ms and wraps to 65535.
    if (wrapped < 0) wrapped += 65536.0;
    return static_cast<uint32_t>(wrapped) & 0xFFFF;
}

uint32_t kxf_pts_from_90khz(int64_t ticks) {
    // Rounded to the nearest millisecond, halves up, also below zero.
    int64_t ms = ticks / 90;
    // Division truncates towards zero, so a negative remainder is moved up by 90 and the quotient
    // down by one. For -46 ticks that gives -1 with rest 44, which stays -1; for -45 the rest is
    // 45 and the result 0.
    int64_t rest = ticks % 90;
    if (rest < 0) {
        rest += 90;
        --ms;
    }
    if (rest >= 45) ++ms;
    return kxf_pts_from_ms(ms);
}

uint32_t kxf_pts_from_ms(int64_t milliseconds) {
    // Conversion to unsigned is modulo 2^64, so the low 16 bits wrap negative times as well: -1
    // gives 65535.
    return static_cast<uint32_t>(static_cast<uint64_t>(milliseconds) & 0xFFFF);
}

}  // extern "C"
