/*
 * Drives each feed reader with one fuzz input, taking its settings from the leading bytes and the
 * content from the rest. The JSON and ONVIF readers check their output through the sinks during
 * feeding, while the FFmpeg batch is checked after its read. The port is opened once and shared by
 * all inputs, so each run ends by cleaning it.
 */
#include "feed_harness.h"

#include "feed_checks.h"
#include "ffmpeg_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

void runFeedJson(const uint8_t* data, size_t size) {
    if (size == 0) return;
    feedfuzz::openPort();
    // Gives 1 to 256 bytes, never 0, so the loop below always advances.
    const size_t piece = 1 + data[0];
    const kxf_sink sink = feedfuzz::checkingSink();
    kxf_json_reader* reader = kxf_json_new(&sink);
    const kxf_shape_sink shapes = feedfuzz::checkingShapeSink();
    kxf_json_set_shape_sink(reader, &shapes);
    // With size 10 and pieces of 4, the offsets are 1, 5 and 9 and the last piece is cut to 1
    // byte. An error does not end the feeding, so the reader is also tried after a failure.
    for (size_t at = 1; at < size; at += piece) {
        const int status = kxf_json_feed(reader, reinterpret_cast<const char*>(data) + at,
                                         std::min(piece, size - at));
        if (status != KXF_OK) feedfuzz::checkError(status);
    }
    kxf_json_finish(reader);
    kxf_json_free(reader);
    // The same bytes as one shapes file.
    kxf_shapes* file = kxf_shapes_new();
    // The result is not looked at, since arbitrary bytes may well be refused; the set must hold to
    // its bounds either way.
    kxf_shapes_read(file, reinterpret_cast<const char*>(data) + 1, size - 1, nullptr);
    feedfuzz::checkAndSendShapes(file);
    kxf_shapes_free(file);
    feedfuzz::dropPortShapes();
    KX_Clean(feedfuzz::kPort, 0);
}

void runFeedOnvif(const uint8_t* data, size_t size) {
    if (size < 2) return;
    feedfuzz::openPort();
    const size_t piece = 1 + data[0] * 16;
    const kxf_sink sink = feedfuzz::checkingSink();
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    kxf_onvif_reader* reader = kxf_onvif_new(&sink, &clock);
    const kxf_shape_sink shapes = feedfuzz::checkingShapeSink();
    kxf_onvif_set_shape_sink(reader, &shapes);
    // An odd second byte sets a layout and also its size: 3 gives 2 and 4, 255 gives 128 and 256.
    if (data[1] & 1) kxf_onvif_set_cells(reader, 1 + (data[1] >> 1), 1 + data[1]);
    for (size_t at = 2; at < size; at += piece) {
        const int status = kxf_onvif_feed(reader, reinterpret_cast<const char*>(data) + at,
                                          std::min(piece, size - at));
        if (status != KXF_OK) feedfuzz::checkError(status);
    }
    kxf_onvif_free(reader);
    feedfuzz::dropPortShapes();
    KX_Clean(feedfuzz::kPort, 0);
}

void runFeedFfmpeg(const uint8_t* data, size_t size) {
    if (size < 2) return;
    feedfuzz::openPort();
    const int width = 1 + data[0] * 16, height = 1 + data[1] * 16;
    // Side data is allocated by FFmpeg with the alignment of its header.
    std::vector<uint64_t> aligned((size - 2 + 7) / 8);
    // With size 2 the vector is empty and its data() may be null, which memcpy does not allow even
    // for a length of 0.
    if (size > 2) std::memcpy(aligned.data(), data + 2, size - 2);
    static const kxf_ffmpeg_reader reader;
    kxf_batch* batch = kxf_batch_new();
    const int status = reader.read(reinterpret_cast<const uint8_t*>(aligned.data()), size - 2,
                                   width, height, *batch);
    if (status != KXF_OK) {
        feedfuzz::checkError(status);
        size_t count = 0;
        kxf_batch_objects(batch, &count);
        if (count != 0) std::abort(); // nothing of a refused frame
    }
    // A refused frame gets here too, as an empty batch that the port must still accept.
    feedfuzz::checkAndSend(batch, 1, 1);
    kxf_batch_free(batch);
    KX_Clean(feedfuzz::kPort, 0);
}
