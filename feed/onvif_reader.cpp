// ONVIF analytics metadata streams to batches, one per tt:Frame, read as the bytes arrive: the
// exported calls over the stream (onvif_stream), the XML handlers (onvif_parse) and the records
// (onvif_records).

#include "api_guard.h"
#include "onvif_parse.h"
#include "onvif_parser_work.h"
#include "onvif_records.h"
#include "onvif_stream.h"

#include <cmath>

using namespace kxfeed;

// Each part holds the next by reference: the stream hands bytes to the parse, the parse frames to
// the records, and the records and stream report to the outlet. Members are made in that order
// and go in the reverse one.
struct kxf_onvif_reader {
    kxf_onvif_reader(const kxf_sink& sink, const kxf_clock& clock)
        : outlet(sink), records(outlet, clock), parse(records), stream(parse, outlet) {}

    int feed(const char* bytes, size_t length) {
        outlet.startCall();
        stream.feed(bytes, length);
        return outlet.lastError();
    }

    OnvifOutlet outlet;
    OnvifRecords records;
    OnvifParse parse;
    OnvifStream stream;
};

uint64_t kxfeed::onvifParserWork(const kxf_onvif_reader* reader) { return reader->parse.work(); }

extern "C" {

kxf_onvif_reader* kxf_onvif_new(const kxf_sink* sink, const kxf_clock* clock) {
    if (sink == nullptr || clock == nullptr) return nullptr;
    if (clock->map == nullptr && !(clock->fps > 0 && std::isfinite(clock->fps))) return nullptr;
    if (!std::isfinite(clock->originUtc)) return nullptr;
    return made([&] { return new kxf_onvif_reader(*sink, *clock); });
}

void kxf_onvif_free(kxf_onvif_reader* reader) { delete reader; }

int kxf_onvif_feed(kxf_onvif_reader* reader, const char* bytes, size_t length) {
    if (reader == nullptr || (bytes == nullptr && length > 0)) return KXF_ERR_ARGUMENT;
    return guarded([&] { return reader->feed(bytes, length); });
}

int kxf_onvif_set_cells(kxf_onvif_reader* reader, int32_t rows, int32_t cols) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    if (rows < 1 || cols < 1 || rows > kMaxCellSide || cols > kMaxCellSide) return KXF_ERR_RANGE;
    reader->records.setCellLayout(rows, cols);
    return KXF_OK;
}

int kxf_onvif_set_shape_sink(kxf_onvif_reader* reader, const kxf_shape_sink* sink) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    reader->outlet.setShapeSink(sink != nullptr ? *sink : kxf_shape_sink{});
    return KXF_OK;
}

uint32_t kxf_onvif_rule_id(const char* name) {
    uint32_t hash = 2166136261u;
    for (const char* c = name != nullptr ? name : ""; *c != '\0'; ++c) {
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    }
    return hash;
}

int kxf_onvif_set_style(kxf_onvif_reader* reader, uint8_t classID, uint32_t show, uint32_t color) {
    if (reader == nullptr) return KXF_ERR_ARGUMENT;
    return reader->records.setStyle(classID, show, color);
}

}  // extern "C"
