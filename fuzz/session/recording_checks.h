#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as kxreplay does, as they are and with every record's CRC mended, and aborts
// when a promise of the reader breaks (see recording_checks.cpp).
void runRecordingFile(const uint8_t* data, size_t size);
