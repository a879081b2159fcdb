// ONVIF metadata as it comes: the first byte sets the size of the pieces, the second whether a
// cell layout is set before the stream gives one.

#include "feed/feed_checks.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    feedfuzz::openPort();
    const size_t piece = 1 + data[0] * 16;
    const kxf_sink sink = feedfuzz::checkingSink();
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    kxf_onvif_reader* reader = kxf_onvif_new(&sink, &clock);
    if (data[1] & 1) kxf_onvif_set_cells(reader, 1 + (data[1] >> 1), 1 + data[1]);
    for (size_t at = 2; at < size; at += piece) {
        const int status = kxf_onvif_feed(reader, reinterpret_cast<const char*>(data) + at,
                                          std::min(piece, size - at));
        if (status != KXF_OK) feedfuzz::checkError(status);
    }
    kxf_onvif_free(reader);
    KX_Clean(feedfuzz::kPort, 0);
    return 0;
}
