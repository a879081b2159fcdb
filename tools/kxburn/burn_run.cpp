#include "burn_run.h"

#include "burn_analysis.h"
#include "canvas_pictures.h"
#include "clip_writer.h"
#include "offscreen_canvas.h"
#include "progress_bar.h"
#include "video_input.h"

#include "host_session.h"
#include "stats_line.h"

#include "kestrix.h"

#include <csignal>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kPort = 1;  // the --stats line has the next one
constexpr const char* kProgram = "kxburn";

volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal) { stopSignal = signal; }

kxpng::Image imageOf(const uint8_t* rgba, int width, int height) {
    kxpng::Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = rgba + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* to = &image.rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x, from += 4, to += 3) to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
    return image;
}

// The library's port and what draws through it, for the Overlay stage.
struct OverlayPort {
    OverlayPort(const BurnOptions& o, const VideoInput& input) {
        std::string error;
        session = openConfiguredPort(kPort, o.common, error);
        if (!session) throw std::runtime_error(error);
        if (o.common.stats) stats = std::make_unique<StatsLine>(kPort, kPort + 1);
        analysis = std::make_unique<BurnAnalysis>(o, input, kPort, kProgram);
    }
    std::unique_ptr<PortSession> session;
    std::unique_ptr<StatsLine> stats;
    std::unique_ptr<BurnAnalysis> analysis;
};

// The pictures --png and --png-every ask for.
class SavedPictures {
public:
    explicit SavedPictures(const HostOptions& o) : o_(o) {
        if (o.pngEvery > 0 && !makeDirectory(o.pngDir, kProgram))
            throw std::runtime_error("cannot write pictures into " + o.pngDir);
    }
    void frame(int64_t number, const uint8_t* rgba, int width, int height) {
        if (o_.pngEvery > 0 && number % o_.pngEvery == 0 &&
            !savePicture(imageOf(rgba, width, height), sequenceName(o_.pngDir, number), kProgram))
            throw std::runtime_error("cannot write the frame's picture");
        if (!o_.pngFile.empty()) last_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        width_ = width, height_ = height;
    }
    void finish() {
        if (!o_.pngFile.empty() && !last_.empty() &&
            !savePicture(imageOf(last_.data(), width_, height_), o_.pngFile, kProgram))
            throw std::runtime_error("cannot write the last frame's picture");
    }

private:
    const HostOptions& o_;
    std::vector<uint8_t> last_;
    int width_ = 0, height_ = 0;
};

}  // namespace

BurnResult burnClip(const BurnOptions& o, BurnStage stage, bool progress) {
    const auto begin = std::chrono::steady_clock::now();
    VideoInput input(o.video);
    const EncoderName* encoder = chosenEncoder(o.codec);
    if (encoder == nullptr)
        throw std::runtime_error(o.codec.empty() ? "this libavcodec has neither libx264 nor mpeg4"
                                                 : "this libavcodec has no " + o.codec + " encoder");
    const int width = input.decoder()->width, height = input.decoder()->height;
    // The metadata is read whole before anything is written: a file that gives no report leaves
    // no clip behind.
    // The port goes before the canvas's context, so that the library cleans up in it.
    std::unique_ptr<OffscreenCanvas> canvas;
    std::unique_ptr<OverlayPort> overlay;
    if (stage != BurnStage::Transcode) canvas = std::make_unique<OffscreenCanvas>(width, height);
    if (stage == BurnStage::Overlay) overlay = std::make_unique<OverlayPort>(o, input);
    SavedPictures saved(o.common);
    ClipWriter writer(o.output, *encoder, input, o.audio);
    CanvasPictures pictures(width, height, writer.pixelFormat());

    const int64_t estimate = input.frameEstimate();
    const int64_t limit = o.common.frames;
    std::optional<ProgressBar> bar;
    if (progress) bar.emplace(estimate > 0 ? std::min(estimate, limit) : -1, stderr);
    FramePtr frame = allocFrame(), burned = allocFrame();
    PacketPtr packet = allocPacket();
    int64_t done = 0;
    bool whole = false;
    while (done < limit) {
        const VideoInput::Item item = input.next(frame.get(), packet.get());
        if (item == VideoInput::Item::End) {
            whole = true;
            break;
        }
        if (stopSignal != 0) throw std::runtime_error("stopped by a signal, nothing written");
        if (item == VideoInput::Item::Packet) {
            writer.copyPacket(packet.get());
            continue;
        }
        const bool asDecoded = frame->format == writer.pixelFormat() && frame->width == width &&
                               frame->height == height;
        if (stage == BurnStage::Transcode && asDecoded) {
            writer.writeVideo(frame.get());
        } else {
            const uint8_t* rgba = pictures.fromFrame(frame.get());
            if (canvas) {
                canvas->upload(rgba);
                if (overlay) overlay->analysis->draw(done, input.seconds(frame->pts), overlay->stats.get());
                canvas->readBack(pictures.rgba());
                rgba = pictures.rgba();
            }
            saved.frame(done, rgba, width, height);
            pictures.toFrame(rgba, burned.get());
            burned->pts = frame->pts;
            writer.writeVideo(burned.get());
        }
        av_frame_unref(frame.get());
        ++done;
        if (bar) bar->update(done);
    }
    if (done == 0) throw std::runtime_error(o.video + " gave no video frame");
    writer.finish();
    saved.finish();
    if (bar) bar->finish(done);
    if (overlay && whole) overlay->analysis->checkLength(done);
    BurnResult result{done, width, height, 0, encoder->says};
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return result;
}

int runBurn(const BurnOptions& o) {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    const BurnResult r = burnClip(o, BurnStage::Overlay, true);
    char tail[64];
    std::snprintf(tail, sizeof tail, "%.1f fps, ", r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0);
    sayRun(kProgram, static_cast<int>(r.frames), r.width, r.height, r.seconds,
           tail + r.encoder + " into " + o.output);
    return 0;
}
