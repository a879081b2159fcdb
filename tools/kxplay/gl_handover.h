#pragma once

// The GL state between the video and the overlay: what mpv may leave behind that the library's
// fixed-function drawing cannot work with.

// Unbinds mpv's program and buffers and makes texture unit 0 active. The caller then sets the
// viewport and the projection of one unit per pixel.
void returnToFixedFunction();
