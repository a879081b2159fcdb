#pragma once

// What every batch a feed reader hands out must be, whatever bytes it read: records of the four
// classes with their payloads, texts that end inside their fields as UTF-8, boxes within the
// picture widened by one picture, grids of 0 and 1 within the bound; and every shape set: within
// the bounds, points inside their set and the widened picture, ids unique, labels UTF-8. Each
// batch and set is then sent to a port, so that the library stores what the readers make.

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

// Aborts on a shape set that breaks what the header promises; sends it to the port.
void checkAndSendShapes(kxf_shapes* shapes);
// An empty set to the port, so that the next input finds none.
void dropPortShapes();

// A sink doing both.
kxf_sink checkingSink();
// Shape sets checked and sent, events sent.
kxf_shape_sink checkingShapeSink();

}  // namespace feedfuzz
