// A shapes file read alone: a JSON shapes line or an ONVIF analytics configuration, through the
// readers of either form.

#include "api_guard.h"
#include "shape_set.h"

#include <cstring>
#include <memory>

using namespace kxfeed;

namespace {

// Reads a whole buffer with a reader that lives for this call alone. kxf_shapes_read empties the
// caller's set, picks the reader by the first byte that is not blank and gives it two sinks
// sharing one FileReading. keepSet and passError record the outcome there while the reader is fed,
// and the return code is taken from that record, not from what the feed calls return.
struct FileReading {
    kxf_shapes* shapes;
    const kxf_sink* host;
    int firstError = KXF_OK;
    bool found = false;
};

// Runs for each set the reader finds, so the last one in the input is what the caller gets.
void keepSet(void* user, kxf_shapes* read) {
    auto& reading = *static_cast<FileReading*>(user);
    copyShapes(*reading.shapes, *read);
    reading.found = true;
}

// The first code is kept for the return value, while the host hears of each error, if it gave a
// sink with an error callback.
void passError(void* user, int code, uint64_t where, const char* message) {
    auto& reading = *static_cast<FileReading*>(user);
    if (reading.firstError == KXF_OK) reading.firstError = code;
    if (reading.host != nullptr && reading.host->error != nullptr) {
        reading.host->error(reading.host->user, code, where, message);
    }
}

bool isOnvif(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // strchr also finds the zero that ends its list, so a zero byte needs its own test to
        // count as content. Blank or empty input yields false and goes to the JSON reader.
        if (std::strchr(" \t\r\n", bytes[i]) == nullptr || bytes[i] == '\0') return bytes[i] == '<';
    }
    return false;
}

void readJson(const char* bytes, size_t length, const kxf_sink& sink, const kxf_shape_sink& sets) {
    std::unique_ptr<kxf_json_reader, decltype(&kxf_json_free)> reader(kxf_json_new(&sink),
                                                                      kxf_json_free);
    if (!reader) throw std::bad_alloc();
    kxf_json_set_shape_sink(reader.get(), &sets);
    kxf_json_feed(reader.get(), bytes, length);
    kxf_json_finish(reader.get());
}

// The document's rules need no clock; its frames, if any, are not wanted.
void readOnvif(const char* bytes, size_t length, const kxf_sink& sink,
               const kxf_shape_sink& sets) {
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    std::unique_ptr<kxf_onvif_reader, decltype(&kxf_onvif_free)> reader(
        kxf_onvif_new(&sink, &clock), kxf_onvif_free);
    if (!reader) throw std::bad_alloc();
    kxf_onvif_set_shape_sink(reader.get(), &sets);
    kxf_onvif_feed(reader.get(), bytes, length);
}

}  // namespace

extern "C" int kxf_shapes_read(kxf_shapes* shapes, const char* bytes, size_t length,
                               const kxf_sink* sink) {
    if (shapes == nullptr || (bytes == nullptr && length > 0)) return KXF_ERR_ARGUMENT;
    return guarded([&] {
        // Done before reading, so input without shapes leaves an empty set, not the previous one.
        clearShapes(*shapes);
        FileReading reading{shapes, sink};
        const kxf_sink errors{nullptr, passError, &reading};
        const kxf_shape_sink sets{keepSet, nullptr, &reading};
        const bool onvif = isOnvif(bytes, length);
        if (onvif) {
            readOnvif(bytes, length, errors, sets);
        } else {
            readJson(bytes, length, errors, sets);
        }
        // Finding nothing is an error only if the reader reported none itself. A set already
        // stored stays in place when a later error makes the result a failure.
        if (!reading.found && reading.firstError == KXF_OK) {
            passError(&reading, KXF_ERR_SCHEMA, 0,
                      onvif ? "no tt:RuleEngineConfiguration or tt:Rule with a field or line in "
                              "the document"
                            : "no shapes line (a line {\"shapes\": [...]}) in the file");
        }
        return reading.firstError;
    });
}
