#pragma once

// FFmpeg's detection boxes to a batch, from the side data's bytes, so that hostile side data can
// be read (and fuzzed) without a frame around it.

#include "batch.h"
#include "reader_style.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct kxf_ffmpeg_reader {
    kxf_ffmpeg_reader();
    // KXF_ERR_LIMIT when the table is full.
    int setLabel(const std::string& label, uint8_t classID);
    uint8_t classOf(const std::string& label) const; // INTL_CLASS_GOODS for labels not held

    // Empties the batch and fills it from AV_FRAME_DATA_DETECTION_BBOXES bytes of a frame of
    // width x height pixels.
    int read(const uint8_t* sideData, size_t size, int width, int height, kxf_batch& batch) const;

    std::vector<std::pair<std::string, uint8_t>> labels; // lower case
    kxfeed::StyleTable styles;
};
