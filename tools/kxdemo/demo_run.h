#pragma once

#include "host_options.h"

// Plays the scene in a window through the library; returns the process exit status.
int runDemo(const HostOptions& options);
