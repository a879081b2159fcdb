#pragma once

#include "play_options.h"

// Plays the video with the overlay in a window; returns the process exit status.
int runPlayer(const PlayOptions& options);
