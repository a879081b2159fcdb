#pragma once

// kxgtk's command line: kxplay's, and the choice of OpenGL ES for the GL area.

#include "play_options.h"

struct GtkOptions {
    PlayOptions play;
    bool gles = false;  // ask GTK for an OpenGL ES context instead of desktop OpenGL
};

// kxplay's options as the GTK player reads them, then its own.
void addGtkOptions(OptionTable& table, GtkOptions& options);

extern const char* const kGtkAbout;
