#include "demo_run.h"

#include "host_window.h"
#include "metadata_feed.h"
#include "street_painter.h"

#include "kestrix.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kPort = 1;
// How far the analyser runs ahead of the picture, in frames.
constexpr uint32_t kAnalysisLead = 3;

void configurePort(const DemoOptions& o) {
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_SetEnable(kPort, KX_DATATYPE_MOTION, o.motion ? 1 : 0);
    const struct {
        bool shown;
        int classId;
    } classes[] = {{o.faces, INTL_CLASS_FACE},
                   {o.vehicles, INTL_CLASS_TRAFFIC},
                   {o.bodies, INTL_CLASS_BODY},
                   {o.goods, INTL_CLASS_GOODS}};
    for (const auto& c : classes)
        if (!c.shown) KX_SetEnableEx(kPort, KX_DATATYPE_INTL, c.classId, 0);
    for (int type : {KX_DATATYPE_INTL, KX_DATATYPE_MOTION}) {
        if (o.lineType) KX_SetShapeLineType(kPort, type, *o.lineType);
        if (o.lineWidth) KX_SetShapeLineWidth(kPort, type, *o.lineWidth);
    }
}

bool makeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "kxdemo: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool save(HostWindow& window, const std::string& path) {
    std::string error;
    if (kxpng::writePng(path, window.readPixels(), &error)) return true;
    std::fprintf(stderr, "kxdemo: %s\n", error.c_str());
    return false;
}

std::string sequenceName(const std::string& dir, uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
    return dir + name;
}

class PortSession {
public:
    PortSession() : open_(KX_Open(kPort) == 1) {}
    ~PortSession() {
        if (open_) KX_Close(kPort);
        KX_Cleanup();
    }
    bool open() const { return open_; }

private:
    bool open_;
};

}  // namespace

int runDemo(const DemoOptions& o) {
    if (o.pngEvery > 0 && !makeDirectory(o.pngDir)) return 1;
    HostWindow window(o.width, o.height, "kxdemo");
    if (!window.ok()) {
        std::fprintf(stderr, "kxdemo: %s\n", window.error().c_str());
        return 1;
    }
    if (o.logOption) KX_SetLogOption(*o.logOption);
    KX_Startup();
    PortSession port;
    if (!port.open()) {
        std::fprintf(stderr, "kxdemo: KX_Open(%d) refused\n", kPort);
        return 1;
    }
    configurePort(o);

    const kxscene::Scene scene(o.seed, o.fps, o.ptsRate);
    const StreetPainter painter(scene);
    const uint32_t lastFrame = static_cast<uint32_t>(o.frames - 1);
    MetadataFeed feed(scene, kPort, lastFrame + kAnalysisLead, kAnalysisLead);
    feed.start();

    using Clock = std::chrono::steady_clock;
    const auto frameTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
    const auto begin = Clock::now();
    bool ok = true;
    uint32_t shown = 0;
    for (uint32_t frame = 0; frame <= lastFrame && ok; ++frame) {
        if (!window.pumpEvents()) break;
        feed.show(frame);
        const bool last = frame == lastFrame && !o.pngFile.empty();
        const bool inSequence = o.pngEvery > 0 && frame % static_cast<uint32_t>(o.pngEvery) == 0;
        // A player never waits for analytics; a saved picture does, so that it can be compared.
        if (last || inSequence) feed.waitDelivered(frame + kAnalysisLead);

        window.beginFrame();
        painter.paint(frame, window.width(), window.height());
        KX_Draw_PTS(kPort, window.display(), window.window(), scene.displayPts(frame), frame);
        if (inSequence) ok = save(window, sequenceName(o.pngDir, frame));
        if (last && ok) ok = save(window, o.pngFile);
        window.present();
        shown = frame + 1;
        if (!o.fast) std::this_thread::sleep_until(begin + frameTime * (frame + 1));
    }
    feed.stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("kxdemo: %u frames of %dx%d in %.1f s, seed %u\n", shown, window.width(),
                window.height(), seconds, o.seed);
    if (shown <= lastFrame && !o.pngFile.empty())
        std::fprintf(stderr, "kxdemo: window closed early, %s not written\n", o.pngFile.c_str());
    return ok ? 0 : 1;
}
