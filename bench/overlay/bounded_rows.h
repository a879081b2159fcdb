#pragma once

#include "run_samples.h"

#include <string>

// Rows whose goal is a bound whatever the host does: a close that no other port waits for, a
// draw among ten grids as fine as the analysis space. A
// table of their own under the main one.
std::string boundedRowsTable(const RunSamples& samples);
