// FFmpeg detection side data as hostile bytes: the first two bytes choose the frame size, the
// rest are the side data as a filter would have attached them.

#include "feed/feed_checks.h"
#include "ffmpeg_reader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    feedfuzz::openPort();
    const int width = 1 + data[0] * 16, height = 1 + data[1] * 16;
    // Side data is allocated by FFmpeg with the alignment of its header.
    std::vector<uint64_t> aligned((size - 2 + 7) / 8);
    if (size > 2) std::memcpy(aligned.data(), data + 2, size - 2);
    static kxf_ffmpeg_reader reader;
    kxf_batch* batch = kxf_batch_new();
    const int status = reader.read(reinterpret_cast<const uint8_t*>(aligned.data()), size - 2,
                                   width, height, *batch);
    if (status != KXF_OK) {
        feedfuzz::checkError(status);
        size_t count = 0;
        kxf_batch_objects(batch, &count);
        if (count != 0) std::abort(); // nothing of a refused frame
    }
    feedfuzz::checkAndSend(batch, 1, 1);
    kxf_batch_free(batch);
    KX_Clean(feedfuzz::kPort, 0);
    return 0;
}
