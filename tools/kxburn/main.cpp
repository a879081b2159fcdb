// kxburn: a clip exported with its overlay burned in. FFmpeg's libraries read the video and write
// the clip, an OpenGL context of EGL's with no display holds each frame, and the library draws
// the frame's overlay over it as a player would, keyed by the frame's number in decode order
// from 0 and its presentation time. It links the library through kestrix.h alone.
#include "burn_options.h"
#include "burn_run.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>

namespace {

const char* const kAbout =
    "Writes a copy of a video with the analytics overlay of its metadata burned in, at the\n"
    "video's own size, frame rate and timestamps, the audio copied as it is. Needs no display.";

const char* const kFooter =
    "A progress bar goes to standard error when it is a terminal, a line every few seconds\n"
    "otherwise. On failure, or when stopped, no clip is left behind.";

}  // namespace

int main(int argc, char** argv) {
    // The libraries' own notes (the encoder's statistics) would bury the progress bar.
    av_log_set_level(AV_LOG_ERROR);
    BurnOptions options;
    OptionTable table(argv[0], kAbout, kFooter);
    addBurnOptions(table, options);
    return runCommandLine("kxburn", table, argc, argv, [&] {
        if (const std::string why = burnRefusal(options); !why.empty()) {
            std::fprintf(stderr, "kxburn: %s\n", why.c_str());
            return 2;
        }
        return runBurn(options);
    });
}
