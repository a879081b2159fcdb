#include "gl/gl_context_identity.h"

#include <epoxy/glx.h>

#include <dlfcn.h>

#include <atomic>
#include <initializer_list>

namespace {

using GetCurrent = void* (*)();

// A symbol of a library already in the process, or null. Asking epoxy would load the library,
// and epoxy ends the process when it cannot. A library once found stays loaded.
void* loadedSymbol(std::initializer_list<const char*> libraries, const char* name) {
    for (const char* library : libraries) {
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) continue;
        if (void* symbol = dlsym(handle, name)) return symbol;
        dlclose(handle);
    }
    return nullptr;
}

// Looked up until found: a host may load EGL after its first frame.
GetCurrent currentContextCall(std::atomic<void*>& cache,
                              std::initializer_list<const char*> libraries, const char* name) {
    void* call = cache.load(std::memory_order_acquire);
    if (call == nullptr) {
        call = loadedSymbol(libraries, name);
        if (call != nullptr) cache.store(call, std::memory_order_release);
    }
    return reinterpret_cast<GetCurrent>(call);
}

std::atomic<void*> glxGetCurrentContext{nullptr};
std::atomic<void*> eglGetCurrentContextCall{nullptr};
std::atomic<void*> eglGetCurrentDisplayCall{nullptr};
std::atomic<void*> eglQueryContextCall{nullptr};

constexpr int kEglConfigId = 0x3028;
using QueryContext = unsigned (*)(void* display, void* context, int attribute, int* value);

}  // namespace

GlContextIdentity identifyContext(GLXContext context) {
    GlContextIdentity identity;
    if (context == nullptr) return identity;
    static const auto contextID = reinterpret_cast<PFNGLXGETCONTEXTIDEXTPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXGetContextIDEXT")));
    identity.address = context;
    identity.binding = GlBinding::Glx;
    if (contextID != nullptr) identity.id = contextID(context);
    return identity;
}

GlContextIdentity currentGlContext() {
    if (GetCurrent glx = currentContextCall(glxGetCurrentContext, {"libGLX.so.0", "libGL.so.1"},
                                            "glXGetCurrentContext")) {
        if (void* context = glx()) return identifyContext(static_cast<GLXContext>(context));
    }
    if (GetCurrent egl = currentContextCall(eglGetCurrentContextCall, {"libEGL.so.1"},
                                            "eglGetCurrentContext")) {
        if (void* context = egl()) {
            GlContextIdentity identity;
            identity.address = context;
            identity.binding = GlBinding::Egl;
            if (GetCurrent display = currentContextCall(eglGetCurrentDisplayCall,
                                                        {"libEGL.so.1"}, "eglGetCurrentDisplay"))
                identity.eglDisplay = display();
            return identity;
        }
    }
    return {};
}

// EGL checks its handles: a destroyed context, or one of a terminated display, is an error and
// not a read of freed memory.
bool glContextGone(const GlContextIdentity& context) {
    if (context.binding != GlBinding::Egl || context.eglDisplay == nullptr) return false;
    void* call = eglQueryContextCall.load(std::memory_order_acquire);
    if (call == nullptr) {
        call = loadedSymbol({"libEGL.so.1"}, "eglQueryContext");
        if (call == nullptr) return false;
        eglQueryContextCall.store(call, std::memory_order_release);
    }
    int value = 0;
    return reinterpret_cast<QueryContext>(call)(const_cast<void*>(context.eglDisplay),
                                                const_cast<void*>(context.address), kEglConfigId,
                                                &value) == 0;
}
