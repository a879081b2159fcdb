// kxreplay: plays a session recording (KESTRIX_RECORD, KX_IOCTL_START_RECORDING) again through
// libkestrix in windows of its own, or summarises it.
#include "option_table.h"
#include "recording_file.h"
#include "recording_summary.h"
#include "replayer.h"
#include "virtual_display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Exit status of a file replayed only up to the damage in it.
constexpr int kPartialReplay = 3;

// Adds the numbers of a comma-separated list to the set: "10,20,10" leaves 10 and 20. A text with
// no items fails if the set was empty before. After a bad item, the numbers read before it stay in
// the set.
bool parseFrames(const std::string& text, std::set<uint32_t>& frames) {
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        long long frame = 0;
        // The upper bound is the largest 32-bit value, so the cast below cannot cut a number
        // short.
        if (!parseWholeNumber(item, 0, 0xFFFFFFFFll, frame)) return false;
        frames.insert(static_cast<uint32_t>(frame));
    }
    return !frames.empty();
}

// Gives 0 when the file cannot be examined, the same as for an empty file.
uint64_t fileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Reads the whole recording first, then summarises or replays it, and returns the exit status. An
// unreadable file gives 1; one with damage still goes through, with the calls before the damage,
// and ends in kPartialReplay.
int run(const std::string& path, bool info, const ReplayOptions& options) {
    kxrec::Recording recording;
    std::string error;
    if (!kxrec::readRecordingFile(path, recording, error)) {
        std::fprintf(stderr, "kxreplay: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // Handled before any display is set up, so a summary needs no X server.
    if (info) {
        printSummary(path, fileBytes(path), recording, stdout);
        return recording.problem.empty() ? 0 : kPartialReplay;
    }
    if (!recording.problem.empty())
        std::fprintf(stderr, "kxreplay: %s: %s: replaying the %zu whole calls before it\n",
                     path.c_str(), recording.problem.c_str(), recording.calls.size());
    // Creates only the last directory of the path; one that already exists is left as it is.
    if (!options.pngDir.empty()) ::mkdir(options.pngDir.c_str(), 0755);
    if (!ensureDisplay("kxreplay", 1920, 1080, DisplayUser::X11, error)) {
        std::fprintf(stderr, "kxreplay: %s\n", error.c_str());
        return 1;
    }
    // Calls are replayed from several threads, so Xlib's locking has to be on before
    // replayRecording opens its windows.
    XInitThreads();
    const ReplayResult result = replayRecording(recording, options, stdout);
    // Goes to stderr, apart from the output that the replay itself sends to stdout.
    std::fprintf(stderr, "kxreplay: %zu calls replayed, %zu draws, %zu pictures\n", result.calls,
                 result.draws, result.pictures);
    // A failed replay outranks damage in the file: with both, the status is 1, not 3.
    if (!result.ok) return 1;
    return recording.problem.empty() ? 0 : kPartialReplay;
}

}  // namespace

int main(int argc, char** argv) {
    // The recording comes first, before the options.
    if (argc < 2 || argv[1][0] == '-') {
        // "-h" is turned into "--help" here, so the code below has one spelling to deal with. Any
        // other leading dash, or no argument at all, ends with status 2.
        if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            argv[1] = const_cast<char*>("--help");
        } else {
            std::fprintf(stderr, "usage: kxreplay FILE [options]; kxreplay --help lists them\n");
            return 2;
        }
    }
    // After the check above, a dash in front can only mean --help.
    const bool helpAsked = argv[1][0] == '-';
    const std::string path = helpAsked ? "" : argv[1];
    std::vector<char*> rest = {argv[0]};
    // Leaves the recording's name out of what the table parses: "kxreplay a.rec --fast" passes on
    // the program name and --fast. For help the loop starts at 1, so that --help itself is kept.
    for (int i = helpAsked ? 1 : 2; i < argc; ++i) rest.push_back(argv[i]);

    ReplayOptions options;
    bool info = false;
    std::string contextName;
    // The entries below write straight into info and options, which therefore have to outlive the
    // table.
    OptionTable table(
        "kxreplay FILE",
        "Plays a session recording of libkestrix again: every call the host made, from the\n"
        "threads it made them on, in the order they returned, each draw into a window of the\n"
        "recorded size and context kind (compatibility where the machine has no other).",
        "Exit status: 0 replayed, 1 refused or failed, 2 a bad command line, 3 the file is\n"
        "damaged or cut short and was replayed up to its last whole call.");
    table.flag("--info", info, true,
               "summarise the file instead: ports, calls per function, frames, time span,\n"
               "options used, the host's marks, how it ends");
    table.flag("--fast", options.fast, true, "replay as fast as it goes, not at the recorded pace");
    table.number("--stop-at", "FRAME", 0, 0xFFFFFFFFll, options.stopAfter,
                 "end the replay at the first draw of a frame after FRAME");
    table.path("--png", "DIR", options.pngDir,
               "write pictures of the frames --frames names (else each window's last)\n"
               "to DIR/frame-NNNNNN-port-P.png");
    table.values("--frames", "LIST", 1, "frame numbers separated by commas",
                 "the frames --png writes, e.g. 10,20,30",
                 [&options](const std::vector<std::string>& v) {
                     return parseFrames(v[0], options.pngFrames);
                 });
    table.values("--context", "KIND", 1, "compatibility, core or es",
                 "replay into this kind of context whatever was recorded",
                 [&options](const std::vector<std::string>& v) {
                     // The names must match exactly, in lower case. An unknown one returns false
                     // and leaves options.context as it was.
                     if (v[0] == "compatibility") options.context = ContextKind::Compatibility;
                     else if (v[0] == "core") options.context = ContextKind::Core;
                     else if (v[0] == "es") options.context = ContextKind::Es;
                     else return false;
                     return true;
                 });
    table.flag("--quiet", options.quiet, true, "no line of frame stats per draw");
    // The lambda captures by reference, so run() sees the values that parsing has put into info
    // and options, not those they had when the lambda was made.
    return runCommandLine("kxreplay", table, static_cast<int>(rest.size()), rest.data(),
                          [&] { return run(path, info, options); });
}
