#pragma once

#include "fuzz_reader.h"
#include "fuzz_stamps.h"
#include "host_memory.h"
#include "kestrix.h"

#include <vector>

// The envelopes of one object input as the bytes say (up to 8, of the four drawn classes mostly),
// each pointing at a payload of exactly its class's size in `memory`, null now and then, or for a
// class without a payload at a single byte the library must not read.
std::vector<RV_KX_INTL_OBJECT> intlRecords(FuzzReader& in, FuzzStamps& stamps, HostMemory& memory);
