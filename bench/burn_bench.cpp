// kxburn's frames per second against FFmpeg decoding and encoding the same clip with no overlay,
// at 768 x 576 (opencv-doc's street footage) and 1920 x 1080 (the same footage scaled up once
// with ffmpeg): the street scene's heavy overlay burned in, and a light analyser's six boxes.
// Beside them the floors: each frame through the canvas and back with nothing drawn (the
// conversion in, llvmpipe's upload and read-back, the strips compared; then with every strip
// converted back, as if the overlay drew into all of them), the canvas thread's work alone (the
// heavy overlay drawn over an uploaded picture and read back, no video), and the burn's floor,
// the slower of the first and the third; and what the burn pays once at its start. Prints a
// Markdown table. Arguments: none (others are ignored, as scripts/bench passes its own to every
// program).
#include "burn_analysis.h"
#include "burn_run.h"
#include "host_session.h"
#include "offscreen_canvas.h"
#include "video_input.h"

#include <epoxy/gl.h>

extern "C" {
#include <libavutil/log.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kStreet = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
constexpr int kFrames = 200;
constexpr int kRuns = 5;
constexpr double kGoal = 1.3;

struct Size {
    const char* name;
    int width, height;
};
constexpr Size kSizes[] = {{"768×576", 768, 576}, {"1920×1080", 1920, 1080}};

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The street at this size: the file itself, or scaled once into the folder (H.264, nearly
// lossless, so that decoding it costs what a camera's clip costs).
std::string clipAt(const Size& size, const std::string& dir) {
    if (size.width == 768) return kStreet;
    const std::string path = dir + "/street-" + std::to_string(size.height) + "p.mp4";
    if (exists(path)) return path;
    const std::string command = "ffmpeg -v error -nostdin -y -i " + std::string(kStreet) +
                                " -frames:v " + std::to_string(kFrames) + " -vf scale=" +
                                std::to_string(size.width) + ":" + std::to_string(size.height) +
                                " -c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p " + path;
    return std::system(command.c_str()) == 0 && exists(path) ? path : std::string();
}

BurnOptions optionsFor(const std::string& video, const std::string& output) {
    BurnOptions o;
    o.video = video;
    o.output = output;
    o.common.frames = kFrames;
    o.common.completeReports = true;  // the players' defaults, as kxburn's command line has them
    o.common.readableLabels = true;
    return o;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A light analyser's sidecar: six bodies walking across, their boxes and numbers, every frame.
std::string writeSixBodies(const std::string& dir) {
    const std::string path = dir + "/six-bodies.jsonl";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return {};
    for (int frame = 0; frame < kFrames; ++frame) {
        std::fprintf(f, "{\"frame\": %d, \"time\": %.3f, \"objects\": [", frame, frame / 10.0);
        for (int b = 0; b < 6; ++b)
            std::fprintf(f,
                         "%s{\"class\": \"body\", \"id\": %d, \"box\": [%.4f, %.4f, 0.06, "
                         "0.25]}",
                         b == 0 ? "" : ", ", b + 1, 0.05 + 0.15 * b + 0.0005 * frame,
                         0.2 + 0.08 * (b % 3));
        std::fprintf(f, "]}\n");
    }
    std::fclose(f);
    return path;
}

// Frames per second of each stage, the median of kRuns rounds that run them in turn, so that a
// change in the machine's load falls on all of them alike.
struct StageRates {
    double transcode, floor, floorAll, burn, light;
};

StageRates measure(const std::string& video, const std::string& output, const std::string& light) {
    const BurnOptions o = optionsFor(video, output);
    BurnOptions lightOptions = o;
    lightOptions.metadata = light;
    std::vector<double> rates[5];
    const struct {
        const BurnOptions& options;
        BurnStage stage;
    } stages[5] = {{o, BurnStage::Transcode},
                   {o, BurnStage::Canvas},
                   {o, BurnStage::CanvasAll},
                   {o, BurnStage::Overlay},
                   {lightOptions, BurnStage::Overlay}};
    for (int run = 0; run < kRuns; ++run)
        for (int s = 0; s < 5; ++s) {
            const BurnResult r = burnClip(stages[s].options, stages[s].stage, false);
            rates[s].push_back(static_cast<double>(r.frames) / r.seconds);
        }
    return {median(rates[0]), median(rates[1]), median(rates[2]), median(rates[3]),
            median(rates[4])};
}

// Seconds from opening the clip to its file written, for a clip of one frame: the burn's stage
// against the transcode's, each the median of kRuns in turn. What the burn pays once however
// long the clip: EGL and llvmpipe started, the first draw (llvmpipe's shaders compiled, the
// labels' glyphs rasterised).
struct StartUp {
    double transcode, burn;
};

StartUp startUp(const std::string& video, const std::string& output) {
    BurnOptions o = optionsFor(video, output);
    o.common.frames = 1;
    std::vector<double> transcode, burn;
    for (int run = 0; run < kRuns; ++run) {
        transcode.push_back(burnClip(o, BurnStage::Transcode, false).seconds);
        burn.push_back(burnClip(o, BurnStage::Overlay, false).seconds);
    }
    return {median(transcode), median(burn)};
}

// Frames per second of the canvas thread's own work with no video: the street scene's frames
// reported and drawn by the library over a picture uploaded at the clip's size and read back,
// each read back once the next is drawn, in the order kxburn's canvas thread takes; nothing
// decoded, converted or encoded. What that thread cannot go below.
double overlayRate(const std::string& video) {
    const BurnOptions o = optionsFor(video, "");
    VideoInput input(video);
    OffscreenCanvas canvas(input.decoder()->width, input.decoder()->height);
    std::string error;
    const auto port = openConfiguredPort(1, o.common, error);
    if (!port) return 0;
    BurnAnalysis analysis(o, input, 1, "bench_burn");
    std::vector<uint8_t> picture(static_cast<size_t>(canvas.width()) * canvas.height() * 4, 128);
    std::vector<uint8_t> drawn(picture.size());
    std::vector<double> rates;
    for (int run = 0; run < kRuns; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        int behind = -1;
        for (int f = 0; f < kFrames; ++f) {
            const int framebuffer = canvas.upload(picture.data());
            analysis.draw(run * kFrames + f, (run * kFrames + f) / input.fps(), nullptr);
            canvas.submit();
            if (behind >= 0) canvas.readBack(behind, drawn.data());
            behind = framebuffer;
        }
        canvas.readBack(behind, drawn.data());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        rates.push_back(kFrames / took.count());
    }
    return median(rates);
}

}  // namespace

int main() {
    av_log_set_level(AV_LOG_ERROR);
    if (!exists(kStreet)) {
        std::fprintf(stderr, "bench_burn: %s missing (opencv-doc)\n", kStreet);
        return 1;
    }
    char folder[] = "/tmp/bench_burn.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string dir = folder;
    const std::string encoder = chosenEncoder("")->says;
    const std::string light = writeSixBodies(dir);
    if (light.empty()) return 1;
    std::printf("| Row | What is measured | Value | Ratio | Goal |\n|---|---|---:|---|---|\n");
    for (const Size& size : kSizes) {
        const std::string clip = clipAt(size, dir);
        if (clip.empty()) {
            std::fprintf(stderr, "bench_burn: ffmpeg could not scale the street to %s\n",
                         size.name);
            return 1;
        }
        const std::string out = dir + "/out.mp4";
        const StageRates rates = measure(clip, out, light);
        const double transcode = rates.transcode, floor = rates.floor, burn = rates.burn;
        const double ratio = transcode / burn;
        std::printf("| 1 Transcode %s | %d frames decoded and encoded (%s), no overlay | %.1f fps "
                    "| | |\n",
                    size.name, kFrames, encoder.c_str(), transcode);
        std::printf("| 1 Canvas floor %s | the same through the canvas and back, nothing drawn: "
                    "YUV to RGBA, upload, llvmpipe's read-back, the strips compared (none "
                    "converted back) | %.1f fps | floor/transcode %.2f | |\n",
                    size.name, floor, transcode / floor);
        std::printf("| 1 Canvas floor, all back %s | the same with every strip converted back, as "
                    "if the overlay drew into all of them | %.1f fps | floor/transcode %.2f | |\n",
                    size.name, rates.floorAll, transcode / rates.floorAll);
        const double overlay = overlayRate(clip);
        std::printf("| 1 Overlay alone %s | the street scene's overlay drawn by the library over "
                    "an uploaded picture and read back on llvmpipe, in the canvas thread's order, "
                    "no video | %.1f fps | overlay/transcode %.2f | |\n",
                    size.name, overlay, transcode / overlay);
        // The burn overlaps the canvas thread with the others, so it cannot beat the slower.
        const double burnFloor = std::min(floor, overlay);
        std::printf("| 1 Burn floor %s | the slower of the canvas floor (nothing drawn, none "
                    "converted back) and the canvas thread's work alone | %.1f fps | "
                    "floor/transcode %.2f | |\n",
                    size.name, burnFloor, transcode / burnFloor);
        std::printf("| 1 Burn %s | kxburn: the street scene's overlay burned in | %.1f fps | "
                    "burn/transcode %.2f; burn over floor %.2f | burn/transcode ≤ %.1f: %s; "
                    "over its floor: %s |\n",
                    size.name, burn, ratio, burnFloor / burn, kGoal,
                    ratio <= kGoal ? "met" : "**missed**",
                    burnFloor / burn <= kGoal ? "met" : "**missed**");
        const StartUp start = startUp(clip, out);
        const double extra = start.burn - start.transcode;
        std::printf("| 1 Start-up %s | a clip of one frame burned, less the same transcoded: "
                    "paid once however long the clip | %.0f ms | %.0f%% of the burn's %d frames; "
                    "burn/transcode without it %.2f | |\n",
                    size.name, extra * 1000, 100 * extra * burn / kFrames,
                    kFrames, transcode / (kFrames / (kFrames / burn - extra)));
        const double lightRatio = transcode / rates.light;
        std::printf("| 1 Burn, six boxes %s | kxburn with a light analyser's sidecar: six bodies, "
                    "their boxes and numbers | %.1f fps | burn/transcode %.2f; burn over floor %.2f "
                    "(the canvas floor) | "
                    "burn/transcode ≤ %.1f: %s |\n",
                    size.name, rates.light, lightRatio, floor / rates.light, kGoal,
                    lightRatio <= kGoal ? "met" : "**missed**");
        std::remove(out.c_str());
    }
    for (const Size& size : kSizes)
        if (size.width != 768) std::remove(clipAt(size, dir).c_str());
    std::remove(light.c_str());
    rmdir(folder);
    return 0;
}
