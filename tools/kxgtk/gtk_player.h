#pragma once

#include "gtk_options.h"

// Plays the video with the overlay in a GTK window; returns the process exit status.
int runGtkPlayer(const GtkOptions& options);
