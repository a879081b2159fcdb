// Row 1 drawn by the programmable backend: the heavy frame into a GLX 3.3 core-profile context
// of the window's size, a window and context of its own. The world's context is current again
// after every repetition.
#include "bench_ports.h"
#include "bench_world.h"

#include "kestrix.h"

#include <benchmark/benchmark.h>

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <string>

namespace {

// Opens a window with a GLX 3.3 core-profile context on its own X connection and times a port's
// frames in it. Construction stops at the first failure and leaves a text, which the benchmarks
// pass to SkipWithError. Both benchmarks go through coreReady first; drawInCoreProfile then makes
// the context current, draws one untimed frame, runs the timed loop and hands the thread back to
// the world's context. The styled benchmark differs in its port and in the label flags it sets
// there.
class CoreProfileWindow {
public:
    CoreProfileWindow(int width, int height) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            fail("cannot open X display");
            return;
        }
        const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
        // Pairs of attribute and value, ended by None. The colour sizes are minimums, so deeper
        // channels match too.
        const int configAttributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                                        GLX_RGBA_BIT, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                                        GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, True, None};
        int count = 0;
        GLXFBConfig* configs =
            glXChooseFBConfig(display_, DefaultScreen(display_), configAttributes, &count);
        if (create == nullptr || configs == nullptr || count == 0) {
            fail("no GLX 3.3 core-profile configuration");
            return;
        }
        // The handle stays valid after XFree, which releases only the array that listed it.
        const GLXFBConfig config = configs[0];
        XFree(configs);
        XVisualInfo* visual = glXGetVisualFromFBConfig(display_, config);
        if (visual == nullptr) {
            fail("no visual for the core-profile configuration");
            return;
        }
        ::Window root = RootWindow(display_, visual->screen);
        XSetWindowAttributes swa = {};
        // The colormap has to be made for the chosen visual: a window whose visual differs from
        // its parent's cannot inherit the parent's, and X answers BadMatch.
        swa.colormap = colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
        window_ = XCreateWindow(display_, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                                visual->visual, CWColormap, &swa);
        XFree(visual);
        XMapWindow(display_, window_);
        // Waits until the server has carried out the requests so far, so the window exists before
        // a context is bound to it.
        XSync(display_, False);
        const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB,
                                  3, GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
        // The null is the share context: textures and programs of other contexts are not visible
        // here, so this one needs its own.
        context_ = create(display_, config, nullptr, True, attributes);
        if (context_ == nullptr) {
            fail("glXCreateContextAttribsARB refused 3.3 core");
            return;
        }
    }
    // The context is made last, so a non-null one means that every earlier step succeeded.
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    void makeCurrent() const { glXMakeCurrent(display_, window_, context_); }
    Display* display() const { return display_; }
    unsigned long window() const { return window_; }

private:
    void fail(const char* why) { error_ = why; }

    Display* display_ = nullptr;
    ::Window window_ = 0;
    Colormap colormap_ = 0;
    GLXContext context_ = nullptr;
    std::string error_;
};

// Kept for the process: its context holds the glyph textures and the backend's objects.
const CoreProfileWindow& coreProfileWindow() {
    // Built at the first call and not retried: after a failure each later call sees the same error
    // text.
    static const CoreProfileWindow window(kWindowWidth, kWindowHeight);
    return window;
}

void drawInCoreProfile(benchmark::State& state, const OverlayPort& port) {
    BenchWorld& world = benchWorld();
    const CoreProfileWindow& core = coreProfileWindow();
    core.makeCurrent();
    port.draw(core.display(), core.window());  // glyph pages uploaded, program built
    // Ends the warm-up's work here, so that none of it runs into the first timed iteration.
    glFinish();
    for (auto _ : state) {
        port.draw(core.display(), core.window());
        // GL calls may return before the drawing is done; without this the loop would time little
        // more than their queueing.
        glFinish();
    }
    world.window().makeCurrent();
}

bool coreReady(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    const CoreProfileWindow& core = coreProfileWindow();
    if (world.ok() && core.ok()) return true;
    // When both have failed, the world's error is the one reported.
    state.SkipWithError(!world.ok() ? world.error().c_str() : core.error().c_str());
    return false;
}

void FrameCoreProfile(benchmark::State& state) {
    if (coreReady(state)) drawInCoreProfile(state, benchWorld().port(1));
}
// Wall time decides the iteration count, since the main thread's CPU time would miss drawing done
// by other threads while glFinish waits.
BENCHMARK(FrameCoreProfile)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->MinTime(0.2);

// The same with all four label style flags, on a port of its own: the GLSL backend draws each
// glyph with its outline in one quad, where fixed function draws two.
void FrameCoreProfileStyled(benchmark::State& state) {
    if (!coreReady(state)) return;
    // Static because the library calls this function again for each repetition, and the port
    // should be opened once. It comes after coreReady, so the world is known to be ok when its
    // scene is taken.
    static const OverlayPort port(benchports::kCoreStyles, benchWorld().scene(1));
    if (!port.ok()) {
        state.SkipWithError("KX_Open refused the core profile's label style port");
        return;
    }
    KX_LABEL_STYLE style = {};
    style.size = sizeof style;
    style.flags = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;
    style.plateAlpha = 160;
    // Set before the untimed frame in drawInCoreProfile, so the first styled draw stays out of the
    // timing. Later calls set the same values again.
    KX_Ioctl(port.port(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    drawInCoreProfile(state, port);
}
BENCHMARK(FrameCoreProfileStyled)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->MinTime(0.2);

}  // namespace
