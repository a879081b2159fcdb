/*
 * Turns the demo's command line into a DemoOptions and holds the help text. Two tables pair option
 * names with setters, one for switches without a value, one for integers with an accepted range.
 * parseDemoOptions walks argv once, looks arguments up in both tables and handles --help, --png
 * and --png-every itself. Options take effect from left to right, so a repeated one keeps its last
 * value. An error ends the walk at once, and whatever was set before it stays in the struct.
 */
#include "demo_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Succeeds only when the whole text is a decimal number from lo to hi, both included; otherwise
// value is left untouched. strtoll skips leading blanks and takes a sign, so "+25" passes, while
// "25x" stops at the x and fails.
bool parseInt(const std::string& text, long long lo, long long hi, long long& value) {
    // For empty text strtoll gives 0 with end on the terminator, which would pass as a real 0
    // wherever lo allows it, as for --log.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a leftover error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    value = v;
    return true;
}

struct Flag {
    const char* name;
    std::function<void(DemoOptions&)> set;
};

struct Valued {
    const char* name;
    // Wide enough for both INT32_MIN and UINT32_MAX, so one table serves signed and unsigned
    // fields.
    long long lo, hi;
    std::function<void(DemoOptions&, long long)> set;
};

const std::vector<Flag>& flags() {
    static const std::vector<Flag> table = {
        {"--fast", [](DemoOptions& o) { o.fast = true; }},
        {"--no-faces", [](DemoOptions& o) { o.faces = false; }},
        {"--no-vehicles", [](DemoOptions& o) { o.vehicles = false; }},
        {"--no-bodies", [](DemoOptions& o) { o.bodies = false; }},
        {"--no-goods", [](DemoOptions& o) { o.goods = false; }},
        {"--no-motion", [](DemoOptions& o) { o.motion = false; }},
        {"--interpolate", [](DemoOptions& o) { o.interpolate = true; }},
        {"--stats", [](DemoOptions& o) { o.stats = true; }},
    };
    return table;
}

const std::vector<Valued>& valued() {
    // The bounds keep the setters' narrowing casts lossless, so a new row needs a range that fits
    // its field. For the std::optional fields any stored number counts as given, 0 included;
    // without the option they stay empty.
    static const std::vector<Valued> table = {
        {"--width", 16, 8192, [](DemoOptions& o, long long v) { o.width = static_cast<int>(v); }},
        {"--height", 16, 8192, [](DemoOptions& o, long long v) { o.height = static_cast<int>(v); }},
        {"--frames", 1, 100000000,
         [](DemoOptions& o, long long v) { o.frames = static_cast<int>(v); }},
        {"--fps", 1, 240, [](DemoOptions& o, long long v) { o.fps = static_cast<int>(v); }},
        {"--pts-rate", 1, 1000000,
         [](DemoOptions& o, long long v) { o.ptsRate = static_cast<uint32_t>(v); }},
        {"--seed", 0, UINT32_MAX,
         [](DemoOptions& o, long long v) { o.seed = static_cast<uint32_t>(v); }},
        {"--line-type", INT32_MIN, INT32_MAX,
         [](DemoOptions& o, long long v) { o.lineType = static_cast<int>(v); }},
        {"--line-width", INT32_MIN, INT32_MAX,
         [](DemoOptions& o, long long v) { o.lineWidth = static_cast<int>(v); }},
        {"--log", 0, 255, [](DemoOptions& o, long long v) { o.logOption = static_cast<int>(v); }},
        {"--analysis-every", 1, 1000,
         [](DemoOptions& o, long long v) { o.analysisEvery = static_cast<int>(v); }},
        {"--label-style", 0, 15,
         [](DemoOptions& o, long long v) { o.labelStyle = static_cast<uint32_t>(v); }},
    };
    return table;
}

}  // namespace

std::string demoUsage(const char* program) {
    return std::string("Usage: ") + program + " [options]\n" +
           R"(Plays a synthetic street scene with analytics metadata through libkestrix in an X
window: faces, vehicles, pedestrians, shelf goods and a motion grid.

  --width N, --height N   window size in pixels (default 1280 x 720)
  --frames N              frames to play (default 300)
  --fps N                 frame rate (default 25)
  --pts-rate HZ           ticks per second of the 16-bit PTS (default 1000). 90000, the
                          MPEG clock, wraps every 0.73 s: within the library's window of
                          250 frames, so boxes of objects gone for about 3.6 s come back
  --seed N                scene seed; the same seed plays the same scene (default 1)
  --fast                  draw frames back to back instead of at the frame rate
  --no-faces, --no-vehicles, --no-bodies, --no-goods, --no-motion
                          switch a class of overlay off
  --line-type N           boxes: 0 whole, 1 corner marks (default), other none; motion
                          cells: 1 corner marks, other whole (default)
  --line-width N          line width of both (defaults 3 and 2)
  --analysis-every N      the analyser reports every Nth frame only (default 1), and runs
                          at least N frames ahead of the picture
  --interpolate           boxes move between the reports either side of the frame
                          (KX_TRACK_INTERPOLATE; reports at most 250 ticks apart)
  --label-style FLAGS     label style bits, added up: 1 a plate behind the text, 2 outlined
                          text, 4 label columns kept inside the window, 8 label columns kept
                          apart (e.g. 15; default 0)
  --stats                 what each draw did, in a line at the top left (drawn by the library
                          through a second port)
  --png FILE              write the last frame to FILE
  --png-every N DIR       write every Nth frame to DIR/frame-NNNNNN.png
  --log N                 library log option: 1 on, 2 console, 4 ./kestrix.log (e.g. 3)
  --help                  this text

Escape or q closes the window early.
)";
}

ParseOutcome parseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& message) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Only the first = splits, so --png=a=b.png gives the value a=b.png. An argument without
        // the leading dashes is left whole.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        auto takeValue = [&](std::string& out) {
            if (inlineValue) {
                out = value;
                inlineValue = false;
                return true;
            }
            // The next argument is taken as it stands, even with a leading dash: --line-type -1
            // needs that, and --png --fast names a file "--fast".
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };

        if (arg == "--help" || arg == "-h") return ParseOutcome::Help;
        bool known = false;
        // A switch given a value, such as --fast=1, matches nothing here and ends as an unknown
        // option.
        for (const Flag& f : flags())
            if (arg == f.name && !inlineValue) {
                f.set(options);
                known = true;
            }
        for (const Valued& v : valued()) {
            if (arg != v.name) continue;
            std::string text;
            long long number = 0;
            if (!takeValue(text) || !parseInt(text, v.lo, v.hi, number)) {
                message = arg + " takes a whole number from " + std::to_string(v.lo) + " to " +
                          std::to_string(v.hi);
                return ParseOutcome::Error;
            }
            v.set(options, number);
            known = true;
        }
        if (arg == "--png") {
            // An empty name is refused because an empty pngFile means that no last picture is
            // wanted.
            if (!takeValue(options.pngFile) || options.pngFile.empty()) {
                message = "--png takes a file name";
                return ParseOutcome::Error;
            }
            known = true;
        }
        if (arg == "--png-every") {
            std::string every;
            long long n = 0;
            // The order matters: takeValue may move i, and only then is argv[i + 1] the directory.
            // For "--png-every 25 shots" i moves to 25 and shots follows; for "--png-every=25
            // shots" i stays put and shots follows as well.
            if (!takeValue(every) || !parseInt(every, 1, INT32_MAX, n) || i + 1 >= argc ||
                std::strlen(argv[i + 1]) == 0) {
                message = "--png-every takes a frame interval of at least 1 and a directory";
                return ParseOutcome::Error;
            }
            options.pngEvery = static_cast<int>(n);
            options.pngDir = argv[++i];
            known = true;
        }
        if (!known) {
            // argv[i] rather than arg, which has lost its = part by now; i has not moved, as no
            // value was taken.
            message = "unknown option " + std::string(argv[i]) + " (see --help)";
            return ParseOutcome::Error;
        }
    }
    return ParseOutcome::Run;
}
