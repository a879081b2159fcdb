#pragma once

// kxgtk's command line: kxplay's, and the choice of OpenGL ES for the GL area.

#include "play_options.h"

#include <string>

struct GtkOptions {
    PlayOptions play;
    bool gles = false;  // ask GTK for an OpenGL ES context instead of desktop OpenGL
};

ParseOutcome parseGtkOptions(int argc, char** argv, GtkOptions& options, std::string& message);
std::string gtkUsage(const char* program);
