#include "gl/gl_context_identity.h"

#include <epoxy/glx.h>

#include <dlfcn.h>

#include <atomic>
#include <initializer_list>

namespace {

using GetCurrent = void* (*)();

std::atomic<size_t> libraryLookups{0};
std::atomic<const char*> eglLibrary{"libEGL.so.1"};

// A symbol of a library already in the process, or null. Asking epoxy would load the library,
// and epoxy ends the process when it cannot. A library once found stays loaded. Each try takes
// the loader's lock and maps the loader's cache: never on a draw that needs no new symbol.
void* loadedSymbol(std::initializer_list<const char*> libraries, const char* name) {
    for (const char* library : libraries) {
        libraryLookups.fetch_add(1, std::memory_order_relaxed);
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) continue;
        if (void* symbol = dlsym(handle, name)) return symbol;
        dlclose(handle);
    }
    return nullptr;
}

// Looked up once, at the first use: the library links GLX (and with it libglvnd's dispatch).
struct FirstLookups {
    GetCurrent glxContext;
    // libglvnd's record of the thread's current context, whichever of GLX and EGL made it: null
    // when none is current. Null where GL comes without libglvnd.
    GetCurrent dispatchState;
};

const FirstLookups& firstLookups() {
    static const FirstLookups lookups = {
        reinterpret_cast<GetCurrent>(
            loadedSymbol({"libGLX.so.0", "libGL.so.1"}, "glXGetCurrentContext")),
        reinterpret_cast<GetCurrent>(
            loadedSymbol({"libGLdispatch.so.0"}, "__glDispatchGetCurrentThreadState"))};
    return lookups;
}

std::atomic<void*> eglGetCurrentContextCall{nullptr};
std::atomic<void*> eglGetCurrentDisplayCall{nullptr};
std::atomic<void*> eglQueryContextCall{nullptr};
std::atomic<bool> eglLookedUp{false};

void* cachedEglCall(std::atomic<void*>& cache, const char* name) {
    void* call = cache.load(std::memory_order_acquire);
    if (call == nullptr) {
        call = loadedSymbol({eglLibrary.load(std::memory_order_acquire)}, name);
        if (call != nullptr) cache.store(call, std::memory_order_release);
    }
    return call;
}

// EGL is looked up at the first draw GLX has no context for; again only while libglvnd says a
// context is current that GLX does not know, which is how a host that loads EGL after its first
// frame shows. A draw with no context current then asks the loader nothing.
GetCurrent eglCurrentContextCall(const FirstLookups& lookups) {
    if (void* call = eglGetCurrentContextCall.load(std::memory_order_acquire))
        return reinterpret_cast<GetCurrent>(call);
    const bool first = !eglLookedUp.exchange(true, std::memory_order_acq_rel);
    const bool contextOfAnother = lookups.dispatchState != nullptr && lookups.dispatchState();
    if (!first && !contextOfAnother) return nullptr;
    return reinterpret_cast<GetCurrent>(cachedEglCall(eglGetCurrentContextCall,
                                                      "eglGetCurrentContext"));
}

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
    const FirstLookups& lookups = firstLookups();
    if (lookups.glxContext != nullptr)
        if (void* context = lookups.glxContext())
            return identifyContext(static_cast<GLXContext>(context));
    if (lookups.dispatchState != nullptr && lookups.dispatchState() == nullptr) return {};
    if (GetCurrent egl = eglCurrentContextCall(lookups)) {
        if (void* context = egl()) {
            GlContextIdentity identity;
            identity.address = context;
            identity.binding = GlBinding::Egl;
            if (void* display = cachedEglCall(eglGetCurrentDisplayCall, "eglGetCurrentDisplay"))
                identity.eglDisplay = reinterpret_cast<GetCurrent>(display)();
            return identity;
        }
    }
    return {};
}

// EGL checks its handles: a destroyed context, or one of a terminated display, is an error and
// not a read of freed memory.
bool glContextGone(const GlContextIdentity& context) {
    if (context.binding != GlBinding::Egl || context.eglDisplay == nullptr) return false;
    void* call = cachedEglCall(eglQueryContextCall, "eglQueryContext");
    if (call == nullptr) return false;
    int value = 0;
    return reinterpret_cast<QueryContext>(call)(const_cast<void*>(context.eglDisplay),
                                                const_cast<void*>(context.address), kEglConfigId,
                                                &value) == 0;
}

size_t contextLibraryLookups() { return libraryLookups.load(std::memory_order_relaxed); }

void lookUpEglInForTests(const char* library, bool forget) {
    eglLibrary.store(library, std::memory_order_release);
    if (!forget) return;
    eglGetCurrentContextCall.store(nullptr, std::memory_order_release);
    eglGetCurrentDisplayCall.store(nullptr, std::memory_order_release);
    eglQueryContextCall.store(nullptr, std::memory_order_release);
    eglLookedUp.store(false, std::memory_order_release);
}
