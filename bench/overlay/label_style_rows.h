#pragma once

#include "run_samples.h"

#include <string>

// The heavy frame with each label style flag on, against row 1 of the same run: a small table of
// its own under the main one.
std::string labelStyleTable(const RunSamples& samples);
