#pragma once

// The GL state between the video and the overlay: what mpv may leave bound that the library's
// drawing must not inherit. Calls that desktop core, compatibility and ES contexts all have.

// Unbinds mpv's program and buffers and makes texture unit 0 active. The caller then sets the
// viewport and the projection of one unit per pixel.
void unbindVideoState();
