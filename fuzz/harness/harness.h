#pragma once

#include "fuzz_port.h"

#include <cstddef>
#include <cstdint>

// One fuzz input each: a port is opened, fed well-formed host buffers built from the bytes (with
// the payload and cell pointers aimed at memory of exactly the right size), drawn into the target
// between inputs, checked, and closed again.
void runIntlInput(const uint8_t* data, size_t size, DrawTarget target);
void runMotionInput(const uint8_t* data, size_t size, DrawTarget target);

// The whole exported interface: the bytes choose a bounded sequence of calls over a few ports,
// drawn without a display, and every call's status must be the documented one for the ports the
// sequence has opened. Every port it opened is closed again at the end.
void runApiSequence(const uint8_t* data, size_t size);
