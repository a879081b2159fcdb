#pragma once

// What every batch a feed reader hands out must be, whatever bytes it read: records of the four
// classes with their payloads, texts that end inside their fields as UTF-8, boxes within the
// picture widened by one picture, grids of 0 and 1 within the bound. Each batch is then sent to
// a port, so that the library stores what the readers make.

#include "kestrix_feed.h"

#include <cstdint>

namespace feedfuzz {

constexpr int kPort = 77;

// Opens the port once for the process.
void openPort();
// Aborts on a batch that breaks what the header promises; sends it to the port.
void checkAndSend(kxf_batch* batch, uint32_t frameNo, uint32_t pts);
// Aborts on an error code the header does not list.
void checkError(int code);

// A sink doing both.
kxf_sink checkingSink();

}  // namespace feedfuzz
