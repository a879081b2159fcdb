#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz input each for the feed's readers, as the fuzz targets and the suite's replay of the
// committed inputs run them.

// JSON lines: the first byte sets the size of the pieces the rest arrives in; the rest is then
// read again as one shapes file. Shape sets and events go to the port as batches do.
void runFeedJson(const uint8_t* data, size_t size);
// ONVIF metadata and analytics configurations: the first byte sets the size of the pieces, the
// second whether a cell layout is set before the stream gives one.
void runFeedOnvif(const uint8_t* data, size_t size);
// FFmpeg detection side data: the first two bytes choose the frame size, the rest are the side
// data as a filter would have attached them.
void runFeedFfmpeg(const uint8_t* data, size_t size);
