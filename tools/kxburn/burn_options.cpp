/*
 * Registers the clip's command line on top of the players' shared options and, once it is read,
 * decides whether it can be burned. addBurnOptions() first puts values no window can have into the
 * shared size and rate fields, so that burnRefusal() can later tell an option that was given from
 * one left alone. The encoder table serves both the --codec help and the burn itself through
 * chosenEncoder(), so the default the help names is the one the burn picks.
 */
#include "burn_options.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <filesystem>
#include <system_error>

// The order is the preference: with no --codec, the first row whose library encoder is found wins.
const EncoderName kEncoders[2] = {{"h264", "libx264", "H.264 (libx264)"},
                                  {"mpeg4", "mpeg4", "MPEG-4 part 2"}};

// An empty `codec` lets each row through to the lookup, while a named one skips the other rows.
// There is no falling back from a name: "h264" without libx264 gives null, even where mpeg4 is
// present. The pointer is into kEncoders, so callers do not free it.
const EncoderName* chosenEncoder(const std::string& codec) {
    for (const EncoderName& e : kEncoders) {
        if (!codec.empty() && codec != e.option) continue;
        if (avcodec_find_encoder_by_name(e.library) != nullptr) return &e;
    }
    return nullptr;
}

namespace {

// A window's size and pace have no meaning for a clip, which keeps the video's: given, they are
// refused rather than ignored. Their values outside the options' ranges say "not given".
constexpr int kNotGiven = 0;

std::string codecHelp() {
    const EncoderName* found = chosenEncoder("");
    return std::string("the video encoder: h264 (H.264 through libx264) or mpeg4 (MPEG-4\n"
                       "part 2); default h264 when this libavcodec has libx264, else\n"
                       "mpeg4: here ") +
           (found != nullptr ? found->option : "none") + ". The audio is copied, not encoded";
}

}  // namespace

void addBurnOptions(OptionTable& t, BurnOptions& o) {
    o.common.width = o.common.height = o.common.fps = kNotGiven;
    // The reader stops at this count, so the default of 2147483647 is in practice no limit: more
    // than a year of video at 60 fps.
    o.common.frames = INT32_MAX;
    addHostOptions(t, o.common);
    const char* const windowOnly = "not taken: the clip keeps the video's size and rate";
    // These stay in the table so that giving one reaches burnRefusal(), which answers with the
    // reason.
    for (const char* name : {"--width", "--height", "--fps", "--fast"})
        t.describe(name, windowOnly);
    t.describe("--frames", "frames to burn (default: every frame of the video)");
    t.describe("--seed", "the street scene's seed, without --metadata (default 1)");
    t.describe("--pts-rate",
               "ticks per second of the 16-bit PTS passed with each frame (default\n"
               "1000), as kxplay's");
    t.describe("--analysis-every",
               "the analyser reports every Nth frame only (default 1), at least N\n"
               "frames ahead of the frame burned");
    t.describe("--stats", "what each draw did, burned in a line at the top left");
    t.describe("--png", "write the last frame burned to FILE too, as drawn before encoding");
    t.describe("--png-every",
               "write every Nth frame burned to DIR/frame-NNNNNN.png too, frames\n"
               "counted in decode order from 0");
    addPlayerDefaults(t, o.common);

    t.group("Clip options");
    t.path("--video", "FILE", o.video, "the video to burn the overlay into (required)");
    t.path("--metadata", "FILE", o.metadata,
           "the analysis metadata beside it: JSON lines, or an ONVIF stream when\n"
           "it starts with '<', read as kxplay --metadata reads it (default: the\n"
           "street scene's analyser, as kxplay's)");
    t.path("--shapes", "FILE", o.shapes,
           "burn the zones, tripwires and texts of FILE in with the objects, as\n"
           "kxplay --shapes: a JSON shapes line or an ONVIF analytics\n"
           "configuration when it starts with '<'");
    t.path("--output", "FILE", o.output,
           "the clip written (required): the video's size, frame rate and\n"
           "timestamps, its container told by the name (.mp4, .mkv, .mov ...);\n"
           "written under FILE.part-PID and renamed when complete");
    t.values("--codec", "NAME", 1, "h264 or mpeg4", codecHelp().c_str(),
             [&o](const std::vector<std::string>& v) {
                 o.codec = v[0];
                 return o.codec == "h264" || o.codec == "mpeg4";
             });
    t.flag("--no-audio", o.audio, false,
           "leave the audio out (default: every audio stream copied)");
}

// Gives the first reason only: window options in table order, then the missing files, then a clash
// between the two.
std::string burnRefusal(const BurnOptions& o) {
    const HostOptions& c = o.common;
    const struct {
        bool given;
        const char* name;
    } windowOptions[] = {{c.width != kNotGiven, "--width"},
                         {c.height != kNotGiven, "--height"},
                         {c.fps != kNotGiven, "--fps"},
                         {c.fast, "--fast"}};
    for (const auto& w : windowOptions)
        if (w.given)
            return std::string(w.name) +
                   " is a window's: the clip keeps the video's size and frame rate";
    if (o.video.empty()) return "--video FILE is required";
    if (o.output.empty()) return "--output FILE is required";
    std::error_code missing;
    // Compares the files, not their spelling: clip.mp4 and ./clip.mp4 are the same one. An output
    // that does not exist yet, the usual case, yields false; the error code keeps that from
    // throwing and is not looked at.
    if (std::filesystem::equivalent(o.video, o.output, missing))
        return "--output names the video itself, which the clip would replace";
    return {};
}
