// A camera wall: one port's frame drawn into 16 and into 32 GL contexts in turn: GLX
// compatibility contexts, each with a window of its own, and OpenGL ES 3 contexts on EGL's
// surfaceless platform, each drawing into a framebuffer object of its own. Prints a Markdown
// table: the time of one draw (the context made current, KX_Draw_PTS, glFinish) with 16 and 32
// contexts, and the memory the process gains over 200 rounds of 32 once warm. Arguments: none.
// epoxy before GL/gl.h, which the window's header includes.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "kestrix.h"
#include "kx_scene.h"
#include "support/gl_window.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 1;
constexpr uint32_t kFrame = 4;
constexpr int kMost = 32;

// An OpenGL ES 3 context with a 320 x 240 framebuffer object, bound while it is current.
class EsContext {
public:
    EsContext(EGLDisplay display, EGLConfig config) : display_(display) {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT) return;
        makeCurrent();
        GLuint colour = 0, framebuffer = 0;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 320, 240);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, 320, 240);
    }
    bool ok() const { return context_ != EGL_NO_CONTEXT; }
    void makeCurrent() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

private:
    EGLDisplay display_;
    EGLContext context_ = EGL_NO_CONTEXT;
};

struct Wall {
    std::vector<std::unique_ptr<GlWindow>> windows;
    std::vector<std::unique_ptr<EsContext>> es;
    uint32_t pts = 0;
};

bool buildEs(Wall& wall) {
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count == 0) return false;
    eglBindAPI(EGL_OPENGL_ES_API);
    for (int i = 0; i < kMost; ++i) {
        wall.es.push_back(std::make_unique<EsContext>(display, config));
        if (!wall.es.back()->ok()) return false;
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
}

bool build(Wall& wall) {
    for (int i = 0; i < kMost; ++i) {
        wall.windows.push_back(std::make_unique<GlWindow>(320, 240));
        if (!wall.windows.back()->ok()) {
            std::fprintf(stderr, "bench_contexts: %s\n", wall.windows.back()->error().c_str());
            return false;
        }
        wall.windows.back()->setHostProjection();
    }
    wall.windows.back()->release();
    if (!buildEs(wall)) {
        std::fprintf(stderr, "bench_contexts: no surfaceless EGL with OpenGL ES 3\n");
        return false;
    }
    KX_Open(kPort);
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
    const kxscene::Scene scene(109);
    for (uint32_t frame = 0; frame <= kFrame; ++frame) {
        const kxscene::FrameMetadata metadata = scene.analyse(frame);
        KX_InputCommonData(kPort, KX_DATATYPE_INTL, metadata.objectBuffer(),
                           metadata.objectBufferLength(), static_cast<int>(frame));
        KX_InputCommonData(kPort, KX_DATATYPE_MOTION, metadata.motionBuffer(),
                           metadata.motionBufferLength(), static_cast<int>(frame));
    }
    wall.pts = scene.displayPts(kFrame);
    return true;
}

enum class Kind { Glx, Es };

// Seconds per draw over one round of the first `count` contexts of a kind.
double round(Wall& wall, Kind kind, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (kind == Kind::Glx) {
            GlWindow& window = *wall.windows[i];
            window.makeCurrent();
            KX_Draw_PTS(kPort, window.display(), window.window(), wall.pts, kFrame);
            glFinish();
            window.release();
        } else {
            wall.es[i]->makeCurrent();
            KX_Draw_PTS(kPort, nullptr, 0, wall.pts, kFrame);
            glFinish();
            eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / count;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

long heapKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

struct Measured {
    double per16 = 0;
    double per32 = 0;
    long rssGrown = 0;
    long heapGrown = 0;
};

Measured measure(Wall& wall, Kind kind) {
    Measured m;
    // Short blocks of each size in turn, each after a round to warm up: a slow spell of the
    // machine weighs on both, and no round of 32 comes between a block of 16's timed rounds
    // (it would push them out of a cache of 16, the fault the row is there to show).
    std::vector<double> sixteen, thirtyTwo;
    for (int block = 0; block < 6; ++block) {
        for (const int count : {16, kMost}) {
            round(wall, kind, count);
            for (int timed = 0; timed < 3; ++timed)
                (count == 16 ? sixteen : thirtyTwo).push_back(round(wall, kind, count));
        }
    }
    m.per16 = median(sixteen);
    m.per32 = median(thirtyTwo);
    const long rssBefore = residentKiB(), heapBefore = heapKiB();
    for (int r = 0; r < 200; ++r) round(wall, kind, kMost);
    m.rssGrown = residentKiB() - rssBefore;
    m.heapGrown = heapKiB() - heapBefore;
    return m;
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

void printRows(const char* name, const Measured& m) {
    const double ratio = m.per32 / m.per16;
    std::printf("| 1 Wall of 16, %s | one draw of 16 contexts drawn in turn: made current, "
                "`KX_Draw_PTS`, `glFinish` | %.3f ms | | |\n",
                name, m.per16 * 1e3);
    std::printf("| 1 Wall of 32, %s | the same with 32 contexts | %.3f ms | 32/16 %.2f | "
                "≤ 1.5: %s |\n",
                name, m.per32 * 1e3, ratio, verdict(ratio <= 1.5));
    std::printf("| 1 Wall memory, %s | resident and heap gained over 200 rounds of 32, once warm "
                "| %ld KiB RSS, %ld KiB heap | | ≤ 1024 KiB each: %s |\n",
                name, m.rssGrown, m.heapGrown,
                verdict(m.rssGrown <= 1024 && m.heapGrown <= 1024));
}

}  // namespace

int main() {
    Wall wall;
    if (!build(wall)) return 1;
    const Measured glx = measure(wall, Kind::Glx);
    const Measured es = measure(wall, Kind::Es);
    KX_Close(kPort);
    std::printf("| Row | What is measured | Value | Ratio | Goal |\n|---|---|---:|---|---|\n");
    printRows("GLX compatibility", glx);
    printRows("OpenGL ES 3", es);
    return 0;
}
