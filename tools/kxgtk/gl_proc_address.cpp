#include "gl_proc_address.h"

#include <EGL/egl.h>
#include <GL/glx.h>

void* currentContextProcAddress(void*, const char* name) {
    // GDK on X11 takes EGL where it can and GLX otherwise.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}
