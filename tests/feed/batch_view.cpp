/*
 * Turns batches and reader callbacks into plain values that tests can compare and print.
 * CollectedFrames::sink gives a reader the two callbacks, which append to the CollectedFrames
 * passed as user. onFrame copies each batch through viewOf, so nothing in the collection points
 * into a batch. The PrintTo functions let GoogleTest show readable values when a comparison fails.
 */
#include "batch_view.h"

#include <cstring>

namespace {

// A class not listed gives 0, so viewOf stores an empty payload for it instead of reading bytes of
// unknown extent.
size_t payloadSize(uint8_t classID) {
    switch (classID) {
        case INTL_CLASS_FACE: return sizeof(RV_KX_OBJECT_FACE);
        case INTL_CLASS_TRAFFIC: return sizeof(RV_KX_OBJECT_TRAFFIC);
        case INTL_CLASS_BODY: return sizeof(RV_KX_OBJECT_BODY);
        case INTL_CLASS_GOODS: return sizeof(RV_KX_OBJECT_GOODS);
        default: return 0;
    }
}

// The three vectors grow together: index i means the same frame in each.
void onFrame(void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
    auto* frames = static_cast<CollectedFrames*>(user);
    frames->batches.push_back(viewOf(batch));
    frames->frameNumbers.push_back(frameNo);
    frames->stamps.push_back(pts);
}

// Codes, places and messages also share their index. A null message becomes "", as a std::string
// can't be built from null.
void onError(void* user, int code, uint64_t where, const char* message) {
    auto* frames = static_cast<CollectedFrames*>(user);
    frames->errorCodes.push_back(code);
    frames->errorPlaces.push_back(where);
    frames->messages.push_back(message != nullptr ? message : "");
}

}  // namespace

void PrintTo(const RecordView& r, std::ostream* os) {
    *os << "{class " << int(r.classID) << " id " << r.id << " frame " << r.frameNo << " pts "
        << r.pts << " text '" << r.text << "'";
    // The four 16-bit values lie in bytes 24 to 31, hence at least 32 bytes. They are copied out
    // because a byte vector promises no alignment for int16_t.
    if (r.payload.size() >= 32) {
        int16_t f[4];
        std::memcpy(f, r.payload.data() + 24, sizeof f);
        *os << " centre " << f[0] << "," << f[1] << " half " << f[2] << "," << f[3];
    }
    *os << "}";
}

void PrintTo(const BatchView& b, std::ostream* os) {
    *os << b.records.size() << " records [";
    for (const RecordView& r : b.records) PrintTo(r, os);
    *os << "] grid " << b.rows << "x" << b.cols;
}

// Copies records, texts and cells, so the view stays valid after the batch is freed. Payloads are
// compared byte for byte later, which makes a difference in any field count.
BatchView viewOf(const kxf_batch* batch) {
    BatchView view;
    size_t count = 0;
    const RV_KX_INTL_OBJECT* envelopes = kxf_batch_objects(batch, &count);
    for (size_t i = 0; i < count; ++i) {
        const RV_KX_INTL_OBJECT& e = envelopes[i];
        const auto* bytes = static_cast<const uint8_t*>(e.pObject);
        const char* text = kxf_batch_text(batch, i);
        view.records.push_back({e.byClassID, e.nObjectID, e.nFrameNo, e.nPTS,
                                std::vector<uint8_t>(bytes, bytes + payloadSize(e.byClassID)),
                                text != nullptr ? text : ""});
    }
    // Without motion data rows, cols and cells keep their empty defaults, so two such batches
    // still compare equal.
    if (const RV_KX_MOTION_FULL* motion = kxf_batch_motion(batch)) {
        view.rows = motion->nRows;
        view.cols = motion->nCols;
        view.cells.assign(motion->pCells,
                          motion->pCells + size_t(motion->nRows) * size_t(motion->nCols));
    }
    return view;
}

kxf_object normalisedObject(int32_t id, double left, double top, double width, double height,
                            uint32_t color, uint32_t show) {
    // The braces zero the fields that are not set below.
    kxf_object object{};
    object.id = id;
    object.box.space = KXF_SPACE_NORMALISED;
    object.box.left = left;
    object.box.top = top;
    object.box.width = width;
    object.box.height = height;
    object.show = show;
    object.color = color;
    return object;
}

// The sink holds this object's address, so the object must stay in place for as long as a reader
// uses the sink.
kxf_sink CollectedFrames::sink() { return kxf_sink{onFrame, onError, this}; }
