#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz input each. The input targets share one byte format (fuzz_session.h): a sequence of
// inputs of well-formed host buffers built from the bytes (payload and cell pointers aimed at
// memory of exactly the right size), draws, changes of settings, drops of stored data, and the
// tracks and shape sets the port draws besides them.

// Through a port and the exported calls: each frame is recorded by the port's selection,
// renderers and text into a draw list without OpenGL, and the list is checked. Motion grids stay
// small; runMotionLarge takes them up to the whole analysis space.
void runIntlInput(const uint8_t* data, size_t size);
void runMotionInput(const uint8_t* data, size_t size);
void runMotionLarge(const uint8_t* data, size_t size);

// The stores alone, checked against what they promise to keep and to select.
void runObjectStore(const uint8_t* data, size_t size);
void runMotionStore(const uint8_t* data, size_t size);

// The whole exported interface: the bytes choose a bounded sequence of calls over a few ports,
// drawn without a display, and every call's status must be the documented one for the ports the
// sequence has opened. Every port it opened is closed again at the end.
void runApiSequence(const uint8_t* data, size_t size);

// A host's X display and window whose GL context is current.
struct DrawTarget {
    void* display = nullptr;
    unsigned long window = 0;
};

// A few lines, outlines and texts recorded by the OpenGL drawer and submitted into the target's
// context: OpenGL raises no error and the state the header says is restored is restored.
void runGlSubmit(const uint8_t* data, size_t size, DrawTarget target);
