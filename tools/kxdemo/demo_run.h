#pragma once

#include "host_options.h"

// Plays the scene in a window through the library, with the operator's zone, tripwire, tracks
// and texts unless `operatorOverlay` is false; returns the process exit status.
int runDemo(const HostOptions& options, bool operatorOverlay);
