/*
 * Prints an overview of a recording in two passes over its calls. The first pass gathers counts,
 * ports, options and threads in maps and sets, whose ordering decides the order of the printed
 * lines; the second prints the marks one by one. Last comes how the file ended, from ended,
 * problem and the end record. The code indexes ints and blobs without checks because the reader
 * admits a call only with the number its function needs.
 */
#include "recording_summary.h"

#include "kestrix.h"

#include <ctime>
#include <map>
#include <set>
#include <string>

namespace {

using kxrec::Call;
using kxrec::Function;

// Gives nullptr for a command it does not know, and the caller then prints the number in hex.
const char* optionName(uint32_t command) {
    switch (command) {
        case KX_IOCTL_SET_LABEL_STYLE: return "KX_IOCTL_SET_LABEL_STYLE";
        case KX_IOCTL_GET_LABEL_STYLE: return "KX_IOCTL_GET_LABEL_STYLE";
        case KX_IOCTL_GET_FRAME_STATS: return "KX_IOCTL_GET_FRAME_STATS";
        case KX_IOCTL_SET_TRACKING: return "KX_IOCTL_SET_TRACKING";
        case KX_IOCTL_GET_TRACKING: return "KX_IOCTL_GET_TRACKING";
        case KX_IOCTL_SET_LOG_SINK: return "KX_IOCTL_SET_LOG_SINK";
        case KX_IOCTL_SET_VIDEO_RECT: return "KX_IOCTL_SET_VIDEO_RECT";
        case KX_IOCTL_GET_VIDEO_RECT: return "KX_IOCTL_GET_VIDEO_RECT";
        case KX_IOCTL_SET_FONT: return "KX_IOCTL_SET_FONT";
        case KX_IOCTL_HIT_TEST: return "KX_IOCTL_HIT_TEST";
        case KX_IOCTL_REPORT_COMPLETE: return "KX_IOCTL_REPORT_COMPLETE";
        case KX_IOCTL_SET_SHAPES: return "KX_IOCTL_SET_SHAPES";
        case KX_IOCTL_SHAPE_EVENT: return "KX_IOCTL_SHAPE_EVENT";
        case KX_IOCTL_RESET_COUNTS: return "KX_IOCTL_RESET_COUNTS";
        case KX_IOCTL_GET_SHAPE_COUNTS: return "KX_IOCTL_GET_SHAPE_COUNTS";
        case KX_IOCTL_SET_TRACKS: return "KX_IOCTL_SET_TRACKS";
        case KX_IOCTL_GET_TRACKS: return "KX_IOCTL_GET_TRACKS";
        case KX_IOCTL_SET_FRAME_TIME: return "KX_IOCTL_SET_FRAME_TIME";
        case KX_IOCTL_RECORD_FRAME: return "KX_IOCTL_RECORD_FRAME";
        case KX_IOCTL_RELEASE_FRAME: return "KX_IOCTL_RELEASE_FRAME";
        default: return nullptr;
    }
}

// The tests go by rank: no context before all else, ES before core, and a bound framebuffer before
// the window. ES bits with version 3.0 and the window area give "ES 3.0 window". With neither the
// ES nor the core bit the context counts as compatibility.
std::string contextName(const kxrec::DrawTarget& d) {
    if ((d.flags & kxrec::kDrawNoContext) != 0) return "no context";
    std::string kind = (d.context & kxrec::kContextEs) != 0     ? "ES "
                       : (d.context & kxrec::kContextCore) != 0 ? "core "
                                                                : "compatibility ";
    kind += std::to_string(d.major) + "." + std::to_string(d.minor);
    if ((d.flags & kxrec::kDrawFramebufferBound) != 0)
        kind += " framebuffer";
    else if ((d.flags & kxrec::kDrawWindowArea) != 0)
        kind += " window";
    else
        kind += " viewport";
    return kind;
}

// The frames are the first and last in the recording's order, not the smallest and largest. The
// sets keep each distinct area and context once, however many draws used it.
struct PortDraws {
    size_t draws = 0;
    uint32_t firstFrame = 0, lastFrame = 0;
    std::set<std::string> areas, contexts;
};

// The text completes "the recording ...", so the fallback has to be a verb too.
const char* endName(uint32_t reason) {
    switch (reason) {
        case 1: return "stopped by the host";
        case 2: return "stopped at its size bound";
        case 3: return "closed as the library was unloaded";
        default: return "ended";
    }
}

// The fraction of a second is dropped: 1500000 gives 1970-01-01 00:00:01 UTC. gmtime_r fills the
// caller's own struct, with no shared buffer behind it.
std::string utc(uint64_t unixMicros) {
    const std::time_t seconds = static_cast<std::time_t>(unixMicros / 1000000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// The items come out in text order, so "1280x720" stands before "640x480".
std::string joined(const std::set<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

}  // namespace

void printSummary(const std::string& path, uint64_t fileBytes, const kxrec::Recording& r,
                  std::FILE* out) {
    std::map<int, PortDraws> ports;
    std::set<int> opened;
    std::map<Function, size_t> perFunction;
    std::map<uint32_t, size_t> options;
    std::set<uint16_t> threads;
    uint64_t lastTime = 0;
    size_t notReplayable = 0;
    for (const Call& call : r.calls) {
        // The end record is no call of the host's, so it is kept out of the counts, the threads
        // and the time span.
        if (call.function == Function::End) continue;
        ++perFunction[call.function];
        threads.insert(call.thread);
        // Takes the largest time, so the span holds even if the records are not in time order.
        lastTime = std::max(lastTime, call.timeNs);
        // A port is listed only if its open returned 1; one opened several times is listed once.
        if (call.function == Function::Open && call.result == 1) opened.insert(call.port());
        if (call.function == Function::Ioctl) {
            // The command was read as a signed integer; the cast makes it match the command
            // constants and print as plain hex.
            ++options[static_cast<uint32_t>(call.ints[1])];
            if ((call.flags & kxrec::kIoctlNotReplayable) != 0) ++notReplayable;
        }
        // Only KX_Draw_PTS goes into the port table. KX_Draw has been counted per function above
        // and stops here.
        if (call.function != Function::DrawPts) continue;
        PortDraws& p = ports[call.port()];
        // A new map entry starts with draws at 0, so the first draw of a port is the one that sets
        // firstFrame.
        if (p.draws++ == 0) p.firstFrame = call.draw.frameNo;
        p.lastFrame = call.draw.frameNo;
        p.areas.insert(std::to_string(call.draw.width) + "x" + std::to_string(call.draw.height));
        p.contexts.insert(contextName(call.draw));
    }
    std::fprintf(out, "%s: kestrix session recording, version %u, %llu bytes (bound %llu)\n",
                 path.c_str(), r.version, static_cast<unsigned long long>(fileBytes),
                 static_cast<unsigned long long>(r.bound));
    // The stored calls include the end record when there is one, so it is taken off here.
    std::fprintf(out, "started %s; %zu calls over %.3f s from %zu threads\n",
                 utc(r.startUnixMicros).c_str(), r.calls.size() - (r.ended ? 1 : 0),
                 lastTime / 1e9, threads.size());
    std::fprintf(out, "ports opened:");
    for (const int port : opened) std::fprintf(out, " %d", port);
    std::fprintf(out, "\n");
    for (const auto& [port, p] : ports)
        std::fprintf(out, "port %d: %zu draws, frames %u .. %u, area %s, %s\n", port, p.draws,
                     p.firstFrame, p.lastFrame, joined(p.areas).c_str(), joined(p.contexts).c_str());
    std::fprintf(out, "calls per function:\n");
    for (const auto& [function, count] : perFunction)
        std::fprintf(out, "  %-22s %zu\n", kxrec::functionName(function), count);
    if (!options.empty()) std::fprintf(out, "options used:\n");
    for (const auto& [command, count] : options) {
        const char* name = optionName(command);
        if (name != nullptr)
            std::fprintf(out, "  %-28s %zu\n", name, count);
        else
            std::fprintf(out, "  command 0x%08X%*s %zu\n", command, 8, "", count);
    }
    if (notReplayable > 0)
        std::fprintf(out, "not replayable: %zu (a log sink: the host's own code)\n", notReplayable);
    // The index printed with a mark is its place in the whole recording from 0, the same numbering
    // that the reader's problem texts use.
    for (size_t i = 0; i < r.calls.size(); ++i) {
        const Call& call = r.calls[i];
        if (call.function != Function::Mark) continue;
        const std::vector<uint8_t>& text = call.blobs[0].bytes;
        // The text has no terminating zero; the precision keeps printf within its bytes.
        std::fprintf(out, "mark at %.3f s, call %zu, port %d: %.*s\n", call.timeNs / 1e9, i,
                     call.port(), static_cast<int>(text.size()),
                     reinterpret_cast<const char*>(text.data()));
    }
    // Without an end record and without a problem, the file stopped exactly between two records.
    if (r.ended)
        std::fprintf(out, "the recording %s\n", endName(r.calls.back().endReason));
    else if (r.problem.empty())
        std::fprintf(out, "no end record: the recording was cut off (the process ended or its "
                          "writer failed); every call in it is whole\n");
    // Tested apart from the chain above, because a file with bytes after its end record has both
    // an end and a problem.
    if (!r.problem.empty())
        std::fprintf(out, "damaged: %s; the %zu calls before it are whole\n", r.problem.c_str(),
                     r.calls.size());
}
