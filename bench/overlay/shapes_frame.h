#pragma once

#include <string>

// What row 9's floor sends OpenGL against what the shapes frame sends, as a sentence for the
// results' notes; empty where the rows could not be set up.
std::string shapesFloorCheck();
