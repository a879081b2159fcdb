#pragma once

// The bytes the ONVIF reader's XML parser was made to read so far, those of a token it read
// unfinished counted again at each call, for tests that the reading stays linear.

#include "kestrix_feed.h"

#include <cstdint>

namespace kxfeed {

uint64_t onvifParserWork(const kxf_onvif_reader* reader);

}  // namespace kxfeed
