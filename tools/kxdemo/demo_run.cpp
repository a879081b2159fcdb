#include "demo_run.h"

#include "host_session.h"
#include "host_window.h"
#include "metadata_writer.h"
#include "painted_street.h"
#include "stats_line.h"
#include "virtual_display.h"

#include "kestrix.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kPort = 1;
constexpr int kStatsPort = 2;

}  // namespace

int runDemo(const DemoOptions& o) {
    if (o.pngEvery > 0 && !makeDirectory(o.pngDir, "kxdemo")) return 1;
    std::string error;
    // The frames the analyser reports while the demo plays, its lead included.
    if (!o.writeMetadata.empty() &&
        !writeMetadata(kxscene::Scene(o.seed, o.fps, o.ptsRate),
                       static_cast<uint32_t>(o.frames - 1 + analysisLead(o)),
                       static_cast<uint32_t>(o.analysisEvery), o.writeMetadata, error)) {
        std::fprintf(stderr, "kxdemo: %s\n", error.c_str());
        return 1;
    }
    if (!ensureDisplay("kxdemo", o.width, o.height, DisplayUser::X11, error)) {
        std::fprintf(stderr, "kxdemo: %s\n", error.c_str());
        return 1;
    }
    HostWindow window(o.width, o.height, "kxdemo");
    if (!window.ok()) {
        std::fprintf(stderr, "kxdemo: %s\n", window.error().c_str());
        return 1;
    }
    if (o.logOption) KX_SetLogOption(*o.logOption);
    KX_Startup();
    PortSession port(kPort);
    if (!port.open()) {
        std::fprintf(stderr, "kxdemo: KX_Open(%d) refused\n", kPort);
        return 1;
    }
    configurePort(kPort, o);
    std::unique_ptr<StatsLine> stats;
    if (o.stats) stats = std::make_unique<StatsLine>(kPort, kStatsPort);

    PaintedStreet street(o, kPort);
    AnalysisFeed& feed = street.feed();
    feed.start();
    const uint32_t lastFrame = static_cast<uint32_t>(o.frames - 1);

    using Clock = std::chrono::steady_clock;
    const auto frameTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
    const auto begin = Clock::now();
    bool ok = true;
    uint32_t shown = 0;
    std::optional<PixelRect> sentRect;
    for (uint32_t frame = 0; frame <= lastFrame && ok; ++frame) {
        if (!window.pumpEvents()) break;
        feed.show(frame);
        const bool last = frame == lastFrame && !o.pngFile.empty();
        const bool inSequence = o.pngEvery > 0 && frame % static_cast<uint32_t>(o.pngEvery) == 0;
        // A player never waits for analytics; a saved picture does, so that it can be compared.
        if (last || inSequence) feed.waitSettled(frame);

        window.beginFrame();
        const std::optional<PixelRect> picture = pictureRect(o, window.width(), window.height());
        if (o.sendVideoRect && picture && picture != sentRect) setVideoRect(kPort, *picture);
        sentRect = picture;
        street.paint(frame, window.width(), window.height());
        KX_Draw_PTS(kPort, window.display(), window.window(), street.pts(frame), frame);
        if (stats)
            stats->draw(window.display(), window.window(), window.width(), window.height(),
                        street.pts(frame), frame);
        if (inSequence) ok = savePicture(window, sequenceName(o.pngDir, frame), "kxdemo");
        if (last && ok) ok = savePicture(window, o.pngFile, "kxdemo");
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
