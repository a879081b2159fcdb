#include "burn_run.h"

#include "bounded_queue.h"
#include "burn_analysis.h"
#include "canvas_pictures.h"
#include "clip_writer.h"
#include "offscreen_canvas.h"
#include "progress_bar.h"
#include "video_input.h"

#include "host_session.h"
#include "shape_file.h"
#include "stats_line.h"

#include "kestrix.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <limits>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kPort = 1;  // the --stats line has the next one
constexpr const char* kProgram = "kxburn";

volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal) { stopSignal = signal; }

kxpng::Image imageOf(const uint8_t* rgba, int width, int height) {
    const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    kxpng::Image image{width, height, std::vector<uint8_t>(w * h * 3)};
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* from = rgba + (h - 1 - y) * w * 4;
        uint8_t* to = &image.rgb[y * w * 3];
        for (size_t x = 0; x < w; ++x) std::copy_n(from + x * 4, 3, to + x * 3);
    }
    return image;
}

// The library's port and what draws through it, for the Overlay stage. The files beside the
// video are read whole first.
struct OverlayPort {
    OverlayPort(const BurnOptions& o, const VideoInput& input) : shapes(o.shapes) {
        analysis = std::make_unique<BurnAnalysis>(o, input, kPort, kProgram);
        std::string error;
        session = openConfiguredPort(kPort, o.common, error);
        if (!session) throw std::runtime_error(error);
        shapes.send(kPort, kProgram);
        if (o.common.stats) stats = std::make_unique<StatsLine>(kPort, kPort + 1);
    }
    const ShapeFile shapes;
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

// Pictures between the threads at once: enough for each stage to have one at hand and one
// waiting, without holding much memory at 4K (two pictures of 33 MB each).
constexpr size_t kPicturesInFlight = 5;
// Pieces a queue holds: a frame's audio packets travel with it.
constexpr size_t kQueuedPieces = 32;

// Bytes left as they come: every picture is written whole before it is read, and filling
// the pictures in flight first (80 MB at 1080p) would hold up the start.
class Pixels {
public:
    explicit Pixels(size_t bytes) : bytes_(new uint8_t[bytes]) {}
    uint8_t* data() { return bytes_.get(); }

private:
    std::unique_ptr<uint8_t[]> bytes_;
};

// A frame in RGBA, bottom row first: as uploaded, and as read back with the overlay.
struct CanvasFrame {
    explicit CanvasFrame(size_t bytes) : video(bytes), drawn(bytes) {}
    Pixels video, drawn;
};
using Picture = std::unique_ptr<CanvasFrame>;

// What goes from thread to thread, in the order the file was read.
struct Piece {
    enum class Kind { Picture, Decoded, Packet } kind = Kind::Packet;
    Picture picture;   // the frame through the canvas
    FramePtr decoded;  // the frame as decoded: the picture's source, or passed on as it is
    PacketPtr packet;  // another stream's packet
    double packetSeconds = 0;
    int64_t number = 0;
    int64_t pts = 0;
};

// The burn's four threads: the file read and decoded, each picture through the canvas on the
// thread whose context is current, the pictures converted back, the clip encoded and written.
// The first failure of any of them stops the others and is thrown by run().
class BurnPipeline {
public:
    BurnPipeline(const BurnOptions& o, BurnStage stage, VideoInput& input, ClipWriter& writer,
                 CanvasPictures& pictures, OffscreenCanvas* canvas, OverlayPort* overlay,
                 SavedPictures& saved, ProgressBar* bar)
        : o_(o), stage_(stage), input_(input), writer_(writer), pictures_(pictures),
          canvas_(canvas), overlay_(overlay), saved_(saved), bar_(bar),
          free_(kPicturesInFlight), toCanvas_(kQueuedPieces), toConvert_(kQueuedPieces),
          toWriter_(kQueuedPieces) {
        for (size_t i = 0; i < kPicturesInFlight; ++i)
            free_.push(std::make_unique<CanvasFrame>(pictures.bytes()));
    }

    // The frames decoded; `whole` is set when the file ended before --frames did.
    int64_t run(bool& whole) {
        std::thread reader([this] { guarded([this] { read(); }); });
        std::thread converter([this] { guarded([this] { convert(); }); });
        std::thread encoder([this] { guarded([this] { encode(); }); });
        guarded([this] { paint(); });
        reader.join();
        converter.join();
        encoder.join();
        if (failure_) std::rethrow_exception(failure_);
        whole = whole_;
        return decoded_;
    }

private:
    template <class F>
    void guarded(F work) {
        try {
            work();
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(failureMutex_);
                if (!failure_) failure_ = std::current_exception();
            }
            free_.close();
            toCanvas_.close();
            toConvert_.close();
            toWriter_.close();
        }
    }

    // Other streams' packets wait for a video frame as late as they are, so that a clip cut short
    // by --frames ends its audio with its last frame.
    void read() {
        FramePtr frame = allocFrame();
        PacketPtr packet = allocPacket();
        const int width = input_.decoder()->width, height = input_.decoder()->height;
        std::deque<Piece> held;
        const auto release = [&](double before) {
            for (; !held.empty() && held.front().packetSeconds < before; held.pop_front())
                if (!toCanvas_.push(std::move(held.front()))) return false;
            return true;
        };
        double lastEnds = 0;  // where the last frame passed on stops showing
        while (decoded_ < o_.common.frames) {
            if (stopSignal != 0) throw std::runtime_error("stopped by a signal, nothing written");
            const VideoInput::Item item = input_.next(frame.get(), packet.get());
            if (item == VideoInput::Item::End) {
                whole_ = true;
                break;
            }
            Piece piece;
            if (item == VideoInput::Item::Packet) {
                piece.packet = allocPacket();
                piece.packetSeconds = input_.packetSeconds(packet.get());
                av_packet_move_ref(piece.packet.get(), packet.get());
                held.push_back(std::move(piece));
                continue;
            }
            const double shown = input_.seconds(frame->pts);
            if (!release(shown)) return;
            lastEnds = shown + 1 / input_.fps();
            if (stage_ == BurnStage::Transcode && frame->format == writer_.pixelFormat() &&
                frame->width == width && frame->height == height) {
                piece.kind = Piece::Kind::Decoded;
                piece.decoded = allocFrame();
                av_frame_move_ref(piece.decoded.get(), frame.get());
            } else {
                piece.kind = Piece::Kind::Picture;
                if (!free_.pop(piece.picture)) return;
                pictures_.fromFrame(frame.get(), piece.picture->video.data());
                piece.pts = frame->pts;
                piece.number = decoded_;
                piece.decoded = allocFrame();
                av_frame_move_ref(piece.decoded.get(), frame.get());
            }
            ++decoded_;
            if (!toCanvas_.push(std::move(piece))) return;
        }
        // --frames as long as the video or longer: the audio after its last frame stays too.
        for (VideoInput::Item item; !whole_ && (item = input_.next(frame.get(), packet.get())) !=
                                                   VideoInput::Item::Frame;) {
            whole_ = item == VideoInput::Item::End;
            if (whole_) break;
            Piece piece;
            piece.packet = allocPacket();
            piece.packetSeconds = input_.packetSeconds(packet.get());
            av_packet_move_ref(piece.packet.get(), packet.get());
            held.push_back(std::move(piece));
        }
        if (!release(whole_ ? std::numeric_limits<double>::infinity() : lastEnds)) return;
        toCanvas_.close();
    }

    // A frame is read back once the next one is drawn, so that llvmpipe rasterises the one while
    // the library records the other; the pieces after it wait with it, in order.
    void paint() {
        const int width = input_.decoder()->width, height = input_.decoder()->height;
        std::deque<Piece> behind;  // from the picture not yet read back on
        int behindIn = -1;         // its framebuffer; -1: none waits
        const auto readBehind = [&] {
            if (behindIn >= 0) {
                CanvasFrame& picture = *behind.front().picture;
                canvas_->readBack(behindIn, picture.drawn.data());
                saved_.frame(behind.front().number, picture.drawn.data(), width, height);
                behindIn = -1;
            }
            for (; !behind.empty(); behind.pop_front())
                if (!toConvert_.push(std::move(behind.front()))) return false;
            return true;
        };
        for (Piece piece; toCanvas_.pop(piece);) {
            if (piece.kind != Piece::Kind::Picture || canvas_ == nullptr) {
                if (piece.kind == Piece::Kind::Picture)
                    saved_.frame(piece.number, piece.picture->video.data(), width, height);
                if (behindIn >= 0)
                    behind.push_back(std::move(piece));
                else if (!toConvert_.push(std::move(piece)))
                    return;
                continue;
            }
            const int framebuffer = canvas_->upload(piece.picture->video.data());
            if (overlay_ != nullptr)
                overlay_->analysis->draw(piece.number, input_.seconds(piece.pts),
                                         overlay_->stats.get());
            canvas_->submit();
            if (!readBehind()) return;
            behind.push_back(std::move(piece));
            behindIn = framebuffer;
        }
        if (readBehind()) toConvert_.close();
    }

    // Each picture back into the encoder's format, a frame to be encoded as it is.
    void convert() {
        for (Piece piece; toConvert_.pop(piece);) {
            if (piece.kind == Piece::Kind::Picture) {
                FramePtr burned = allocFrame();
                // With no source frame to copy from, every strip is converted back.
                pictures_.toFrame(piece.picture->video.data(),
                                  canvas_ ? piece.picture->drawn.data() : nullptr,
                                  stage_ == BurnStage::CanvasAll ? nullptr : piece.decoded.get(),
                                  burned.get());
                burned->pts = piece.pts;
                if (!free_.push(std::move(piece.picture))) return;
                piece.kind = Piece::Kind::Decoded;
                piece.decoded = std::move(burned);
            }
            if (!toWriter_.push(std::move(piece))) return;
        }
        toWriter_.close();
    }

    void encode() {
        int64_t written = 0;
        for (Piece piece; toWriter_.pop(piece);) {
            if (piece.kind == Piece::Kind::Packet) {
                writer_.copyPacket(piece.packet.get());
                continue;
            }
            writer_.writeVideo(piece.decoded.get());
            if (bar_ != nullptr) bar_->update(++written);
        }
    }

    const BurnOptions& o_;
    const BurnStage stage_;
    VideoInput& input_;
    ClipWriter& writer_;
    CanvasPictures& pictures_;
    OffscreenCanvas* const canvas_;
    OverlayPort* const overlay_;
    SavedPictures& saved_;
    ProgressBar* const bar_;
    BoundedQueue<Picture> free_;
    BoundedQueue<Piece> toCanvas_;
    BoundedQueue<Piece> toConvert_;
    BoundedQueue<Piece> toWriter_;
    std::mutex failureMutex_;
    std::exception_ptr failure_;
    int64_t decoded_ = 0;  // the reader's until it has joined
    bool whole_ = false;
};

}  // namespace

BurnResult burnClip(const BurnOptions& o, BurnStage stage, bool progress) {
    const auto begin = std::chrono::steady_clock::now();
    VideoInput input(o.video);
    const EncoderName* encoder = chosenEncoder(o.codec);
    if (encoder == nullptr)
        throw std::runtime_error(o.codec.empty()
                                     ? "this libavcodec has neither libx264 nor mpeg4"
                                     : "this libavcodec has no " + o.codec + " encoder");
    const int width = input.decoder()->width, height = input.decoder()->height;
    // The files beside the video are read whole before anything is written: one that gives no
    // report leaves no clip behind. EGL and llvmpipe take tens of milliseconds to start: the
    // canvas is made on a thread of its own while the rest opens, then taken over by this one. Its
    // context goes last, so that the port is closed and the library cleans up in it.
    std::unique_ptr<OffscreenCanvas> canvas;
    std::future<std::unique_ptr<OffscreenCanvas>> starting;
    if (stage != BurnStage::Transcode)
        starting = std::async(std::launch::async, [width, height] {
            auto made = std::make_unique<OffscreenCanvas>(width, height);
            made->release();
            return made;
        });
    std::unique_ptr<OverlayPort> overlay;
    if (stage == BurnStage::Overlay) overlay = std::make_unique<OverlayPort>(o, input);
    SavedPictures saved(o.common);
    ClipWriter writer(o.output, *encoder, input, o.audio);
    CanvasPictures pictures(width, height, writer.pixelFormat(), input.decoder()->colorspace,
                            BandWorkers::forMachine());
    if (starting.valid()) {
        canvas = starting.get();
        canvas->makeCurrent();
    }

    const int64_t estimate = input.frameEstimate();
    std::optional<ProgressBar> bar;
    if (progress)
        bar.emplace(estimate > 0 ? std::min(estimate, int64_t{o.common.frames}) : -1, stderr);
    BurnPipeline pipeline(o, stage, input, writer, pictures, canvas.get(), overlay.get(), saved,
                          bar ? &*bar : nullptr);
    bool whole = false;
    const int64_t done = pipeline.run(whole);
    if (done == 0) throw std::runtime_error(o.video + " gave no video frame");
    writer.finish();
    saved.finish();
    if (bar) bar->finish(done);
    if (overlay && whole) overlay->analysis->checkLength(done);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    return {done, width, height, took.count(), encoder->says};
}

int runBurn(const BurnOptions& o) {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    const BurnResult r = burnClip(o, BurnStage::Overlay, true);
    char tail[64];
    std::snprintf(tail, sizeof tail, "%.1f fps, ",
                  r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0);
    sayRun(kProgram, static_cast<int>(r.frames), r.width, r.height, r.seconds,
           tail + r.encoder + " into " + o.output);
    return 0;
}
