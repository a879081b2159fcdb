/*
 * Splits the command line between the player's own options and those it has in common with the
 * demo. parsePlayOptions takes out the entries that ownOptions() knows, with their values, and
 * hands the remainder in its original order to parseDemoOptions, which fills options.common. An
 * error in an own option therefore ends parsing before the demo's parser has run. The usage text
 * is written out by hand and has to be kept in step with both parsers.
 */
#include "play_options.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Accepts a decimal number from 0 to hi and leaves value untouched on failure. hi must fit an int,
// since the result is narrowed to one after the range check.
bool parseCount(const char* text, long long hi, int& value) {
    if (text == nullptr || *text == '\0') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // The end test refuses trailing text: "12x" stops at the x and fails, where strtoll alone
    // would give 12.
    if (errno != 0 || *end != '\0' || v < 0 || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

// kxplay's own options, each taking one value; "--name=value" is accepted as well.
struct OwnOption {
    const char* name;
    const char* says;  // what the value must be, for the error message
    bool (*set)(PlayOptions&, const char* value);
};

// Built on the first call and then shared. The setters capture nothing, which lets them convert to
// plain function pointers; they get the options to fill as an argument instead.
const std::vector<OwnOption>& ownOptions() {
    static const std::vector<OwnOption> table = {
        {"--video", "a file name",
         [](PlayOptions& o, const char* v) {
             o.video = v;
             return !o.video.empty();
         }},
        {"--metadata-lag", "a whole number of frames from 0 to 1000",
         [](PlayOptions& o, const char* v) { return parseCount(v, 1000, o.metadataLag); }},
        {"--pause-at", "a frame number from 0",
         [](PlayOptions& o, const char* v) { return parseCount(v, INT32_MAX, o.pauseAt); }},
        {"--pause-draws", "a whole number of draws from 0 to 100000",
         [](PlayOptions& o, const char* v) { return parseCount(v, 100000, o.pauseDraws); }},
    };
    return table;
}

// Splits "--name=value"; `value` is null when there is no '='.
std::string optionName(const std::string& arg, const char*& value, const char* whole) {
    // The first '=' splits, so a file name may contain more of them: "--video=a=b" gives the value
    // "a=b".
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
        value = nullptr;
        return arg;
    }
    // Points into whole, the caller's argv text, because arg is a temporary string that is gone
    // once the call's statement ends. For "--pause-at=40" eq is 10 and value starts at the 4.
    // "--video=" gives an empty value, not null, so the next argument is not taken for it and the
    // setter refuses it.
    value = whole + eq + 1;
    return arg.substr(0, eq);
}

}  // namespace

std::string playUsage(const char* program) {
    return std::string("Usage: ") + program + " [options]\n" +
           R"(Plays a video file through libmpv in an X window and draws the street scene's analytics
overlay over it through libkestrix, frame by frame, keyed by mpv's frame number and the frame's
presentation time.

  --video FILE            the video (default: an ffmpeg test clip made once in the build folder
                          at the window size, --fps and --frames)
  --width N, --height N   window size in pixels (default 1280 x 720); the picture fills it
  --frames N              frames to play (default 300; fewer when the file ends first)
  --fps N                 frame rate of the generated clip (default 25)
  --pts-rate HZ           ticks per second of the 16-bit PTS passed with each frame (default
                          1000). 90000 is the MPEG clock: see the README on why the library's
                          tolerances want milliseconds
  --metadata-lag N        the analyser runs N frames behind the picture instead of ahead of it
  --pause-at F            hold the picture at frame F ...
  --pause-draws N         ... and draw it N more times before going on (default 0)
  --seed N                scene seed (default 1)
  --fast                  step frames back to back instead of at the frame rate
  --no-faces, --no-vehicles, --no-bodies, --no-goods, --no-motion
                          switch a class of overlay off
  --line-type N           boxes: 0 whole, 1 corner marks (default), other none; motion
                          cells: 1 corner marks, other whole (default)
  --line-width N          line width of both (defaults 3 and 2)
  --analysis-every N      the analyser reports every Nth frame only (default 1); ahead of
                          the picture, it runs at least N frames ahead
  --interpolate           boxes move between the reports either side of the frame
                          (KX_TRACK_INTERPOLATE; reports at most 250 ticks apart)
  --label-style FLAGS     label style bits, added up: 1 a plate behind the text, 2 outlined
                          text, 4 label columns kept inside the window, 8 label columns kept
                          apart (e.g. 15; default 0)
  --stats                 what each draw did, in a line at the top left (drawn by the library
                          through a second port)
  --png FILE              write the last frame drawn to FILE
  --png-every N DIR       write every Nth frame to DIR/frame-NNNNNN.png
  --log N                 library log option: 1 on, 2 console, 4 ./kestrix.log (e.g. 3)
  --help                  this text

Escape or q closes the window early.
)";
}

ParseOutcome parsePlayOptions(int argc, char** argv, PlayOptions& options, std::string& message) {
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        const std::string name = optionName(argv[i], value, argv[i]);
        const OwnOption* own = nullptr;
        for (const OwnOption& o : ownOptions())
            if (name == o.name) own = &o;
        if (own == nullptr) {
            rest.push_back(argv[i]);
            continue;
        }
        // Without '=', the value is the next argument, and the increment keeps the loop from
        // reading it again as an option. At the end of the line value stays null and becomes an
        // error.
        if (value == nullptr) value = i + 1 < argc ? argv[++i] : nullptr;
        if (value == nullptr || !own->set(options, value)) {
            message = name + " takes " + own->says;
            return ParseOutcome::Error;
        }
    }
    // Ends the list with a null as a real argv does, and leaves it out of the count: "kxplay
    // --fast --pause-at 40" passes on two arguments, the program name and --fast.
    rest.push_back(nullptr);
    return parseDemoOptions(static_cast<int>(rest.size()) - 1, rest.data(), options.common, message);
}
