#pragma once

// A host's finished picture read back from GL, as an image with its rows from the top down.

#include "kx_png.h"

// Reads width x height pixels from the read buffer of the framebuffer bound for reading, after
// waiting for the drawing to end. Works on desktop OpenGL and on OpenGL ES.
kxpng::Image readFramebufferPixels(int width, int height);
