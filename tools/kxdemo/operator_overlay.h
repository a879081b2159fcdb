#pragma once

#include <cstdint>

// What an operator of the street's camera sets up beside the objects: a counting zone on the
// far pavement (people standing in it), a tripwire across the road (vehicles crossing it each
// way), tracks behind the moving objects, the camera's name and a clock. Sent through kestrix.h
// alone. False, with a line on standard error, when the port refuses a record.
bool sendOperatorOverlay(int port);

// The time the clock shows at a frame of the scene: its own start plus the frames played, so the
// same frame shows the same time on every run.
void sendFrameTime(int port, uint32_t frame, int fps);
