// An analyser of one's own: reads a video with OpenCV, finds people (HOG), faces (Haar cascade)
// and moving cells (MOG2), gives each object a stable id (an IoU tracker) and writes one report a
// frame as JSON lines and/or an ONVIF metadata stream, for a player to draw beside the video
// (kxplay --metadata FILE).
#include "detectors.h"
#include "iou_tracker.h"
#include "report_writer.h"

#include <CLI/CLI.hpp>
#include <opencv2/videoio.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The defaults here stand for whatever the command line leaves out. Zero is a special value:
// maxFrames 0 reads the whole video and can't be typed, since the option's range starts at 1,
// while the two widths accept 0 for full size.
struct Options {
    std::string video;
    std::string jsonFile, onvifFile;
    int every = 1;
    long long maxFrames = 0;
    bool bodies = true, faces = true, motion = true;
    int detectWidth = 0;
    int faceWidth = 512;
    std::string faceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
    int cols = 22, rows = 18;
    double movingShare = 0.10;
};

// Binds each option to a field of `o` by reference, so `o` must outlive the parse. The range
// checks keep out values the later code can't take, such as `every` 0, which run would divide by.
void addOptions(CLI::App& app, Options& o) {
    app.add_option("video", o.video, "the video to analyse (anything OpenCV's FFmpeg reads)")
        ->required()
        ->type_name("FILE");
    app.add_option("--json", o.jsonFile, "write JSON lines to FILE")->type_name("FILE");
    app.add_option("--onvif", o.onvifFile, "write an ONVIF metadata stream to FILE")
        ->type_name("FILE");
    app.add_option("--every", o.every, "analyse every Nth frame only (default 1)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-frames", o.maxFrames, "stop after N frames (default: the whole video)")
        ->check(CLI::Range(1LL, 1LL << 40));
    // The leading "!" makes the flag store false when given, so these fields start true and
    // --no-bodies turns the first one off.
    app.add_flag("!--no-bodies", o.bodies, "no HOG people detection");
    app.add_flag("!--no-faces", o.faces, "no Haar face detection");
    app.add_flag("!--no-motion", o.motion, "no motion grid");
    app.add_option("--detect-width", o.detectWidth,
                   "run HOG on the frame scaled down to N pixels wide: faster, but people\n"
                   "shorter than 128 pixels at that scale are missed (default 0: full\n"
                   "size)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--face-width", o.faceWidth,
                   "look for faces on the frame scaled down to N pixels wide, faces of\n"
                   "at least 32 pixels at that scale (default 512; 0: full size)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--face-cascade", o.faceCascade, "the Haar cascade file for faces")
        ->type_name("FILE");
    app.add_option("--grid-cols", o.cols, "motion grid columns (default 22)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--grid-rows", o.rows, "motion grid rows (default 18)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--moving-share", o.movingShare,
                   "a cell moves when at least this share of its pixels is foreground\n"
                   "(default 0.10)")
        ->check(CLI::Range(0.0, 1.0));
}

// What lives from frame to frame. A null pointer means that analysis is switched off; the tracker
// is always there and serves people and faces alike, telling them apart by class.
struct Analysers {
    std::unique_ptr<PeopleDetector> people;
    std::unique_ptr<FaceDetector> faces;
    std::unique_ptr<MotionGrid> motion;
    IouTracker tracker;
};

// Builds the report of one frame. The motion cells come from what the grid has already learned, so
// learn must have seen this frame first. Needs fps above 0: frame 50 at 25 fps gives 2.0 seconds.
FrameReport analyse(Analysers& a, const cv::Mat& frame, int64_t number, double fps) {
    FrameReport report;
    report.frame = number;
    report.seconds = static_cast<double>(number) / fps;
    report.size = frame.size();
    if (a.people) report.objects = a.people->detect(frame);
    if (a.faces)
        for (const Detection& d : a.faces->detect(frame)) report.objects.push_back(d);
    // Called once, after both detectors' results are joined: a call with the people alone would
    // count every face track as missed.
    a.tracker.assign(report.objects);
    if (a.motion) report.motion = a.motion->cells();
    return report;
}

// Sets everything up before reading the first frame, so a bad video, cascade or output path fails
// early. Returns the process's exit code.
int run(const Options& o) {
    cv::VideoCapture capture(o.video, cv::CAP_FFMPEG);
    if (!capture.isOpened()) {
        std::fprintf(stderr, "opencv_analyser: cannot read the video %s\n", o.video.c_str());
        return 1;
    }
    const double fps = capture.get(cv::CAP_PROP_FPS);
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(fps > 0)) {
        std::fprintf(stderr, "opencv_analyser: %s has no frame rate\n", o.video.c_str());
        return 1;
    }
    Analysers a;
    std::string error;
    if (o.bodies) a.people = std::make_unique<PeopleDetector>(o.detectWidth);
    if (o.faces) {
        a.faces = std::make_unique<FaceDetector>(o.faceWidth);
        if (!a.faces->load(o.faceCascade, error)) {
            std::fprintf(stderr, "opencv_analyser: %s\n", error.c_str());
            return 1;
        }
    }
    if (o.motion) a.motion = std::make_unique<MotionGrid>(o.cols, o.rows, o.movingShare);

    std::vector<std::unique_ptr<ReportWriter>> writers;
    // `error` is still empty here, so it tells whether a writer failed. A failed one is pushed as
    // null, but the check below returns before the list is used, and the second file isn't opened
    // after the first has failed.
    if (!o.jsonFile.empty()) writers.push_back(jsonLinesWriter(o.jsonFile, error));
    if (!o.onvifFile.empty() && error.empty()) writers.push_back(onvifWriter(o.onvifFile, error));
    if (!error.empty()) {
        std::fprintf(stderr, "opencv_analyser: %s\n", error.c_str());
        return 1;
    }

    const auto begin = std::chrono::steady_clock::now();
    int64_t frames = 0, analysed = 0, objects = 0;
    cv::Mat frame;
    cv::Size size;
    // The limit is tested first, so no frame beyond it is decoded. It counts decoded frames, not
    // analysed ones: --max-frames 10 with --every 5 reports frames 0 and 5 only.
    while ((o.maxFrames == 0 || frames < o.maxFrames) && capture.read(frame)) {
        size = frame.size();
        // MOG2 learns from every frame; the detectors run on the analysed ones.
        if (a.motion) a.motion->learn(frame);
        // Skipped frames still count, so with --every 3 the reports are numbered 0, 3, 6 and their
        // times stay those of the video.
        if (frames % o.every == 0) {
            const FrameReport report = analyse(a, frame, frames, fps);
            for (const auto& w : writers) w->write(report);
            ++analysed;
            objects += static_cast<int64_t>(report.objects.size());
        }
        ++frames;
    }
    // Writes aren't checked in the loop above; a full disk, for example, shows up here.
    for (const auto& w : writers)
        if (!w->close(error)) {
            std::fprintf(stderr, "opencv_analyser: %s\n", error.c_str());
            return 1;
        }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf(
        "opencv_analyser: %lld frames of %dx%d at %.3f fps, %lld analysed, %lld objects "
        "in %.1f s, %s\n",
        static_cast<long long>(frames), size.width, size.height, fps,
        static_cast<long long>(analysed), static_cast<long long>(objects), seconds,
        o.video.c_str());
    // A video can open and still yield no picture. By now the writers are closed, so their files
    // exist without any frame in them.
    if (frames == 0) {
        std::fprintf(stderr, "opencv_analyser: no frame decoded from %s\n", o.video.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Exit codes: 2 when no output is asked for, otherwise what run returns. CLI11_PARSE returns from
// main by itself on a parse error or --help.
int main(int argc, char** argv) {
    CLI::App app{
        "Analyses a video with OpenCV (HOG people, Haar faces, MOG2 motion cells) and writes\n"
        "one report a frame, frames numbered in decode order from 0, for kxplay --metadata."};
    Options o;
    addOptions(app, o);
    CLI11_PARSE(app, argc, argv);
    if (o.jsonFile.empty() && o.onvifFile.empty()) {
        std::fprintf(stderr, "opencv_analyser: give --json FILE, --onvif FILE or both\n");
        return 2;
    }
    return run(o);
}
