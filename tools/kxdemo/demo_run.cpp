#include "demo_run.h"

#include "host_session.h"
#include "metadata_writer.h"
#include "operator_overlay.h"
#include "painted_street.h"
#include "window_run.h"

#include <cstdio>
#include <string>

namespace {

// The street scene, frame after frame, its overlay drawn over it.
class StreetFrames : public WindowFrames {
public:
    StreetFrames(const HostOptions& o, WindowRun& run, bool operatorOverlay)
        : o_(o), run_(run), street_(o, WindowRun::kPort), operatorOverlay_(operatorOverlay) {
        street_.feed().start();
    }

    bool draw(bool last) override {
        AnalysisFeed& feed = street_.feed();
        feed.show(frame_);
        const bool final = last && !o_.pngFile.empty();
        const bool inSequence = o_.pngEvery > 0 && frame_ % static_cast<uint32_t>(o_.pngEvery) == 0;
        // A player never waits for analytics; a saved picture does, so that it can be compared.
        // With the operator's shapes every frame of such a run does: a count flashes from the
        // frame whose draw first saw it change, which would otherwise depend on thread timing.
        const bool saving = !o_.pngFile.empty() || o_.pngEvery > 0;
        if (final || inSequence || (operatorOverlay_ && saving)) feed.waitSettled(frame_);

        HostWindow& window = run_.window();
        window.beginFrame();
        const std::optional<PixelRect> picture = pictureRect(o_, window.width(), window.height());
        if (o_.sendVideoRect) videoRect_.follow(WindowRun::kPort, picture);
        street_.paint(frame_, window.width(), window.height());
        if (operatorOverlay_) sendFrameTime(WindowRun::kPort, frame_, o_.fps);
        run_.drawOverlay(street_.pts(frame_), frame_);
        bool ok = true;
        if (inSequence) ok = savePicture(window, sequenceName(o_.pngDir, frame_), "kxdemo");
        if (final && ok) ok = savePicture(window, o_.pngFile, "kxdemo");
        window.present();
        return ok;
    }
    bool step() override {
        ++frame_;
        return true;
    }
    std::string summary() const override { return "seed " + std::to_string(o_.seed); }

private:
    const HostOptions& o_;
    WindowRun& run_;
    PaintedStreet street_;
    VideoRectSender videoRect_;
    const bool operatorOverlay_;
    uint32_t frame_ = 0;
};

}  // namespace

int runDemo(const HostOptions& o, bool operatorOverlay) {
    // The frames the analyser reports while the demo plays, its lead included.
    std::string error;
    if (!o.writeMetadata.empty() &&
        !writeMetadata(kxscene::Scene(o.seed, o.fps, o.ptsRate),
                       static_cast<uint32_t>(o.frames - 1 + analysisLead(o)),
                       static_cast<uint32_t>(o.analysisEvery), o.writeMetadata, error)) {
        std::fprintf(stderr, "kxdemo: %s\n", error.c_str());
        return 1;
    }
    WindowRun run(o, "kxdemo");
    if (!run.openWindow() || !run.openPort()) return 1;
    if (operatorOverlay && !sendOperatorOverlay(WindowRun::kPort)) return 1;
    StreetFrames frames(o, run, operatorOverlay);
    return run.play(frames, o.fps);
}
