#pragma once

#include <cstddef>

typedef struct __GLXcontextRec* GLXContext;

// Which window-system binding made a context current.
enum class GlBinding : unsigned char { None, Glx, Egl };

// The GL context current on this thread, told apart by its binding, its address and, under GLX,
// its resource id: a context made after another was destroyed often gets the same address, and
// must not inherit what belonged to the old one. EGL has no such id, and a GLX id comes back on a
// new X connection: the resources kept per context tell those apart (context_resources.h).
struct GlContextIdentity {
    const void* address = nullptr;
    unsigned long id = 0;  // 0 where the binding cannot tell
    GlBinding binding = GlBinding::None;
    // The EGL display the context was current on; not part of what tells contexts apart.
    const void* eglDisplay = nullptr;
    bool current() const { return address != nullptr; }
    bool operator==(const GlContextIdentity& o) const {
        return address == o.address && id == o.id && binding == o.binding;
    }
    bool operator!=(const GlContextIdentity& o) const { return !(*this == o); }
};

GlContextIdentity identifyContext(GLXContext context);
// GLX first, then EGL; none when neither has a context current on this thread. Makes no GL call
// and loads no library: a host that has not loaded GLX or EGL has no context of that kind. With
// no context current it asks the loader nothing after its first call, so it never waits on a
// lock the loader, or a thread mapping or freeing memory, holds.
GlContextIdentity currentGlContext();
// True only when the binding says the context no longer exists: EGL is asked through the display
// it was current on. GLX cannot be asked about a destroyed context without reading freed memory,
// so a GLX context is never known gone here.
bool glContextGone(const GlContextIdentity& context);

// Tries at finding a library's symbol so far: for tests.
size_t contextLibraryLookups();
// Tests meet a host without EGL by naming a library that is not loaded; `forget` drops what was
// found, as for a process that had none. Not for use while other threads draw.
void lookUpEglInForTests(const char* library, bool forget);
