#pragma once

#include "harness/harness.h"

// A small real window with a GLX context, made current once and kept for the whole run; nulls
// (drawing without a window) when there is no X server.
DrawTarget fuzzDrawTarget();
