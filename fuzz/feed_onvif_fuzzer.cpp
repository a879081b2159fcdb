/*
 * Reads the same ONVIF bytes once whole and once in small pieces, and aborts when the two runs
 * differ in anything they report. The callbacks of both sinks append to one flat list of numbers,
 * each entry led by a tag from 1 to 4, so comparing two runs means comparing two vectors. The feed
 * harness gets the full input first; the comparison then leaves out the first two bytes.
 */
#include "feed/feed_harness.h"

#include "kestrix_feed.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// What a reader handed out, in order: frames by number, stamp and object count, errors by code
// and place, shape sets by count and ids, events by id and stamps.
struct Outcome {
    std::vector<uint64_t> events;
    bool operator==(const Outcome& o) const { return events == o.events; }
};

// piece must be at least 1, since the loop advances by it. Ten bytes in pieces of 4 go in as 4, 4
// and 2.
Outcome readInPieces(const char* bytes, size_t size, size_t piece) {
    Outcome outcome;
    kxf_sink sink{};
    sink.user = &outcome;
    sink.frame = [](void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
        size_t count = 0;
        kxf_batch_objects(batch, &count);
        auto& events = static_cast<Outcome*>(user)->events;
        events.insert(events.end(), {1, frameNo, pts, count});
    };
    sink.error = [](void* user, int code, uint64_t where, const char*) {
        // The message text is dropped, so two runs may word an error differently and still be
        // equal.
        auto& events = static_cast<Outcome*>(user)->events;
        events.insert(events.end(), {2, static_cast<uint64_t>(-code), where});
    };
    kxf_shape_sink shapes{};
    shapes.user = &outcome;
    shapes.shapes = [](void* user, kxf_shapes* set) {
        const KX_SHAPES* record = kxf_shapes_record(set);
        auto& events = static_cast<Outcome*>(user)->events;
        events.insert(events.end(), {3, record->shapeCount, record->pointCount});
        for (uint32_t i = 0; i < record->shapeCount; ++i) events.push_back(record->shapes[i].id);
    };
    shapes.event = [](void* user, uint32_t id, uint32_t frameNo, uint32_t pts) {
        auto& events = static_cast<Outcome*>(user)->events;
        events.insert(events.end(), {4, id, frameNo, pts});
    };
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    kxf_onvif_reader* reader = kxf_onvif_new(&sink, &clock);
    kxf_onvif_set_shape_sink(reader, &shapes);
    for (size_t at = 0; at < size; at += piece) {
        kxf_onvif_feed(reader, bytes + at, std::min(piece, size - at));
    }
    kxf_onvif_free(reader);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runFeedOnvif(data, size);
    // Split anywhere: pieces of a few bytes read as the whole does.
    if (size < 2) return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    const size_t piece = 1 + data[0] % 7;
    // A piece of size is longer than the size - 2 bytes left, so the first run makes one feed
    // call.
    if (!(readInPieces(bytes, size - 2, size) == readInPieces(bytes, size - 2, piece))) {
        std::abort();
    }
    return 0;
}
