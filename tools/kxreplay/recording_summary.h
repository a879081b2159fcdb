#pragma once

// kxreplay --info: what a recording holds, for a bug report's first look.

#include "recording_file.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Ports with their draws, frames, areas and contexts; calls per function; the time span and
// threads; the options used (those not replayable marked); the host's marks; how the file ends.
void printSummary(const std::string& path, uint64_t fileBytes, const kxrec::Recording& recording,
                  std::FILE* out);
