// JSON lines as they come: the first byte sets the size of the pieces the rest arrives in.

#include "feed/feed_checks.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    feedfuzz::openPort();
    const size_t piece = 1 + data[0];
    const kxf_sink sink = feedfuzz::checkingSink();
    kxf_json_reader* reader = kxf_json_new(&sink);
    for (size_t at = 1; at < size; at += piece) {
        const int status = kxf_json_feed(reader, reinterpret_cast<const char*>(data) + at,
                                         std::min(piece, size - at));
        if (status != KXF_OK) feedfuzz::checkError(status);
    }
    kxf_json_finish(reader);
    kxf_json_free(reader);
    KX_Clean(feedfuzz::kPort, 0);
    return 0;
}
