/*
 * Appends to a draw's record where the draw went: probeTarget asks the current GL context and,
 * when needed, the window for its size, and putDraw writes the answer in a fixed order. What was
 * learned is cached per thread, keyed by context, window and viewport size, which spares most
 * draws a repeated probe. It has to run on the drawing thread while the draw's context is still
 * current.
 */
#include "recording/draw_target.h"

#include "gl/gl_context_identity.h"
#include "gl/gl_context_kind.h"
#include "gl/x_window_size.h"
#include "log/os_log.h"

#include <epoxy/gl.h>

namespace recording {

namespace {

// Zeros stand for what could not be asked: with no current context, only the flags carry anything.
struct DrawTarget {
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t backend = 0;
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t context = 0;
};

// The context's kind is asked once per context a thread draws into, the window's size again
// only when the window or the viewport changes: a draw pays two state queries.
struct ThreadProbe {
    GlContextIdentity context;
    GlContextTraits traits;
    uint8_t contextBits = 0;
    void* display = nullptr;
    void* window = nullptr;
    // The viewport at the last window query. A change of its width or height is taken as a sign
    // that the window may have been resized.
    GLint viewport[4] = {0, 0, 0, 0};
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    WarningGate warnings;
};
thread_local ThreadProbe tProbe;

uint8_t contextBits(const GlContextTraits& traits) {
    if (traits.es) return kContextEs;
    // The profile mask exists from OpenGL 3.2 on, so an older desktop context is counted as
    // compatibility without a query.
    if (!traits.atLeast(3, 2)) return kContextCompatibility;
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & kCoreProfileBit) != 0 ? kContextCore : kContextCompatibility;
}

DrawTarget probeTarget(void* display, void* window) {
    DrawTarget target;
    if (display != nullptr) target.flags |= kDrawDisplayGiven;
    if (window != nullptr) target.flags |= kDrawWindowGiven;
    ThreadProbe& p = tProbe;
    const GlContextIdentity current = currentGlContext();
    if (!current.current()) {
        target.flags |= kDrawNoContext;
        return target;
    }
    if (current != p.context) {
        p.context = current;
        p.traits = probeCurrentContext();
        p.contextBits = contextBits(p.traits);
        // Forgetting the window forces a new size query: the comparison below is reached only with
        // a non-null window, which cannot equal this null.
        p.window = nullptr;
    }
    // Shifted by one, so that a backend whose value is 0 differs from the 0 left in place when
    // there is no context.
    target.backend = static_cast<uint8_t>(static_cast<int>(p.traits.backend) + 1);
    target.major = static_cast<uint8_t>(p.traits.major);
    target.minor = static_cast<uint8_t>(p.traits.minor);
    target.context = p.contextBits;
    GLint framebuffer = 0;
    // A context without framebuffer objects is not asked for the binding, and counts as drawing to
    // the default framebuffer.
    if (p.traits.hasFramebuffers()) glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (framebuffer != 0) target.flags |= kDrawFramebufferBound;
    // Without both handles, or with a framebuffer object bound, there is no window to measure, so
    // the viewport's width and height stand in and kDrawWindowArea stays clear.
    if (display == nullptr || window == nullptr || framebuffer != 0) {
        target.width = viewport[2];
        target.height = viewport[3];
        return target;
    }
    const bool same = p.display == display && p.window == window && p.viewport[2] == viewport[2] &&
                      p.viewport[3] == viewport[3];
    if (!same) {
        p.display = display;
        p.window = window;
        for (int i = 0; i < 4; ++i) p.viewport[i] = viewport[i];
        // A failed query is cached as 0 by 0 and is not repeated until the window, the viewport
        // size or the context changes.
        if (!queryWindowSize(display, window, &p.windowWidth, &p.windowHeight, p.warnings))
            p.windowWidth = p.windowHeight = 0;
    }
    target.flags |= kDrawWindowArea;
    target.width = p.windowWidth;
    target.height = p.windowHeight;
    return target;
}

}  // namespace

void putDraw(CallRecord& record, int port, void* display, unsigned long window, uint32_t a,
             uint32_t b) {
    // The window id is handed on as a pointer-sized value for the null test and the query; it is
    // not dereferenced here.
    const DrawTarget target = probeTarget(display, reinterpret_cast<void*>(window));
    record.putInt(port);
    record.put32(a);
    record.put32(b);
    record.put32(target.flags);
    record.put64(static_cast<uint64_t>(window));
    record.putInt(target.width);
    record.putInt(target.height);
    record.put8(target.backend);
    record.put8(target.major);
    record.put8(target.minor);
    record.put8(target.context);
}

}  // namespace recording
