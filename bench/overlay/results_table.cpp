/*
 * Turns the medians of one benchmark run into a Markdown report: a machine line, the main table,
 * two tables built elsewhere, and a bullet list of notes. Each figure is looked up by benchmark
 * name, with counters under the same name plus a colon and a suffix, and an absent one becomes 0.
 * That 0 is the shared signal for "no data": ratios turn into a dash and goals into "not
 * measured", so a partial run still gives a complete table. Rows appear in the order in which they
 * are added, and the table text is taken after the last of them. The machine description is made
 * separately and passed in, so that its load figure can come from before the timing starts.
 */
#include "results_table.h"

#include "bounded_rows.h"
#include "label_style_rows.h"
#include "shapes_frame.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The arguments reach snprintf as doubles, so a pattern may hold up to three floating-point
// conversions and no `%d` or `%s`. Arguments the pattern does not use are ignored, which is why b
// and c can default to 0. Text longer than 159 characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// Takes seconds and picks the largest unit in which the value is at least 1, with nanoseconds for
// everything smaller: 0.0025 becomes "2.50 ms" and 0.0000005 becomes "500.0 ns".
std::string duration(double seconds) {
    if (seconds >= 1) return format("%.2f s", seconds);
    if (seconds >= 1e-3) return format("%.2f ms", seconds * 1e3);
    if (seconds >= 1e-6) return format("%.2f µs", seconds * 1e6);
    return format("%.1f ns", seconds * 1e9);
}

// `measured` is tested first because callers work out `met` from medians that may both be 0. A
// comparison such as 0 <= 0 would otherwise count as a goal reached.
std::string verdict(bool measured, bool met) {
    if (!measured) return "not measured";
    return met ? "met" : "**missed**";
}

// Appends rows to one growing Markdown text and reads medians from the same samples. It keeps a
// reference to them, so the samples must outlive the builder.
class TableBuilder {
public:
    // The header and its alignment line fix six columns; row() has to write exactly six cells in
    // this order. The `---:` marks align the median and spread to the right.
    explicit TableBuilder(const RunSamples& samples) : samples_(samples) {
        out_ << "| Row | What is timed | Median | Spread (± half IQR) | Ratio, same run | Goal |\n"
             << "|---|---|---:|---:|---|---|\n";
    }

    // Median per unit of work (a frame, or one record for input rows); 0 when it did not run.
    double row(const std::string& label, const std::string& what, const std::string& name,
               double perUnit, const std::string& ratio, const std::string& goal) {
        // The return value is the same per-unit median that is printed, in seconds, so a caller
        // can use it in later ratios without a second lookup.
        const Summary s = summarize(samples_, name);
        // Cells are written as given, with no escaping: a `|` inside a label, description, ratio
        // or goal would split the cell and shift the rest of the row.
        out_ << "| " << label << " | " << what << " | ";
        // The spread is a fraction of the median, and the column shows half of it in percent,
        // hence the factor 50: 0.04 prints as ±2.0%. It needs no division by perUnit, being
        // relative. The "not run" branch still writes two cells, the second one empty, to keep the
        // columns in line.
        if (s.present)
            out_ << duration(s.median / perUnit) << " | ±" << format("%.1f", s.spread * 50) << "% | ";
        else
            out_ << "not run | | ";
        out_ << ratio << " | " << goal << " |\n";
        return s.present ? s.median / perUnit : 0;
    }

    // Looks a figure up without writing a row, so it can be called before, after or between rows.
    // It also serves for counters that are not times, such as a number of labels or bytes. Callers
    // test the result with `> 0` before dividing by it.
    double median(const std::string& name, double perUnit = 1) const {
        const Summary s = summarize(samples_, name);
        return s.present ? s.median / perUnit : 0;
    }

    std::string str() const { return out_.str(); }

private:
    const RunSamples& samples_;
    std::ostringstream out_;
};

// A missing side gives the name with a dash, which also avoids dividing by 0. From 100 upwards the
// decimals are dropped: 3 ms against 2 ms prints "1.50", 500 ms against 2 ms prints "250".
std::string ratioText(const char* name, double a, double b) {
    if (a <= 0 || b <= 0) return std::string(name) + " —";
    return std::string(name) + " " + format(a / b >= 100 ? "%.0f" : "%.2f", a / b);
}

// Returns the value of the first line that starts with the key, so for a file with one block per
// processor the first block decides. A file that cannot be opened yields no lines and ends in
// "unknown", the same as a missing key.
std::string firstLine(const char* path, const char* key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            // With a colon, the text after it is returned without its leading blanks: "model name
            // : X" gives "X". A matching line without a colon is returned whole.
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    return "unknown";
}

}  // namespace

// Should be called before the benchmarks run, since the report prints this load average as the one
// "at the start". The end load is not set here; while it stays empty, the report leaves that part
// out.
MachineInfo describeMachine(const std::string& glRenderer) {
    MachineInfo machine;
    machine.cpu = firstLine("/proc/cpuinfo", "model name");
    // The standard allows 0 here when the number of cores cannot be determined; the report then
    // prints 0.
    machine.cores = std::thread::hardware_concurrency();
    machine.renderer = glRenderer;
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    // gmtime_r fills the caller's own struct rather than the static one gmtime shares between
    // calls. The date is in UTC, as the format says, so reports from machines in different time
    // zones can be compared.
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &utc);
    machine.date = date;
    machine.load = loadAverage();
    return machine;
}

// The first field of /proc/loadavg is the load over the last minute, and the stream operator stops
// at the blank after it. If the file cannot be read the result is an empty string.
std::string loadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    loadavg >> load;
    return load;
}

// Every row is written whether or not its benchmark ran, so the table has the same shape for a
// filtered run. Reordering the row() calls reorders the report; the median() calls may move freely
// as long as they stay ahead of their uses.
std::string resultsTable(const RunSamples& samples, const MachineInfo& machine,
                         const std::vector<std::string>& notes) {
    TableBuilder t(samples);
    // Divisors that turn the time of one input call into time per record. They must match the
    // faces per call named in the row texts: a call of 50 µs with 100 records counts as 500 ns per
    // record.
    const double in1 = 100, in4 = 400, in16 = 1600;  // records per call

    // The base of most ratios below: the wall time of one heavy frame, in seconds.
    const double frame = t.row("1 Frame", "`KX_Draw_PTS` of the heavy scene, 1920×1080, `glFinish`",
                               "Frame/1", 1, "", "");
    // The peer's figures are read here, well before its own row, because the caller CPU row is
    // judged against them. CPU time is compared with CPU time, and further down wall time with
    // wall time.
    const double peer = t.median("CairoPeer");
    const double peerCpu = t.median("CairoPeer:caller_cpu");
    const double callerCpu = t.median("Frame/1:caller_cpu");
    t.row("1 Frame, caller CPU",
          "row 1's CPU time of the calling thread alone (`CLOCK_THREAD_CPUTIME_ID` around the draw "
          "and `glFinish`)",
          "Frame/1:caller_cpu", 1, ratioText("caller cpu/peer", callerCpu, peerCpu),
          "≤ 1.0: " + verdict(callerCpu > 0 && peerCpu > 0, callerCpu <= peerCpu));
    const double processCpu = t.median("Frame/1:process_cpu");
    t.row("1 Frame, all threads' CPU",
          "row 1's CPU time of every thread of the process, llvmpipe's rasteriser threads included",
          "Frame/1:process_cpu", 1, ratioText("all cpu/frame", processCpu, frame), "");
    const double finishing = t.median("Frame/1:finish_wall");
    t.row("1 Frame, in glFinish",
          "the part of row 1 spent in `glFinish`: llvmpipe rasterising what the draw calls binned",
          "Frame/1:finish_wall", 1, ratioText("finish/frame", finishing, frame), "");
    const double list = t.median("FrameListBuild");
    // Times are held in seconds, so the goal of 0.12 ms is written 0.12e-3 and the printed figure
    // is multiplied by 1e3. This goal is absolute, so it depends on the machine, unlike the goals
    // stated as ratios.
    t.row("1 List build",
          "row 1 into a drawer whose submission does nothing: the draw list recorded, no drawing",
          "FrameListBuild", 1,
          ratioText("list/frame", list, frame) + format("; list build %.3f ms", list * 1e3),
          "≤ 0.12 ms: " + verdict(list > 0, list <= 0.12e-3));
    const double record = t.median("FrameRecord");
    // Judged against the list build rather than the frame, since recording does the list build's
    // work plus the conversion and checks: with a list of 0.10 ms, up to 0.12 ms meets the goal.
    t.row("1 Record",
          "row 1 recorded for a host that draws it itself (`KX_IOCTL_RECORD_FRAME`), no context: "
          "row 1 List build's list as the view's triangles, its glyph pages checked",
          "FrameRecord", 1, ratioText("record/list", record, list),
          "≤ 1.2: " + verdict(record > 0 && list > 0, record <= 1.2 * list));

    const double floor = t.median("FrameFloor");
    t.row("2 Floor", "same lines in one `glBegin`/`glEnd`, same texts, prebuilt FTGL fonts",
          "FrameFloor", 1,
          ratioText("frame/floor", frame, floor) + "; " + ratioText("frame/old floor", frame, floor),
          "frame/floor ≤ 1.5: " + verdict(frame > 0 && floor > 0, frame <= 1.5 * floor) +
              "; frame/old floor ≤ 0.85: " +
              verdict(frame > 0 && floor > 0, frame <= 0.85 * floor));
    const double newFloor = t.median("FrameNewFloor");
    t.row("2 New floor",
          "row 1's draw list: all lines in one `glDrawArrays(GL_LINES)`, all glyph quads in one "
          "`glDrawArrays(GL_QUADS)` from one texture holding the frame's glyph pages",
          "FrameNewFloor", 1, ratioText("frame/new floor", frame, newFloor), "");
    const double literal = t.median("FrameLiteralText");
    // This goal is a lower bound, the other way round from its neighbours: the literal method is
    // expected to be slow, and with a frame of 2 ms the row is met from 200 ms upwards.
    t.row("3 Literal text", "row 1 with a stock `FTTextureFont` built for every text",
          "FrameLiteralText", 1, ratioText("literal/frame", literal, frame),
          "≥ 100: " + verdict(frame > 0 && literal > 0, literal >= 100 * frame));
    t.row("4 CPU peer", "cairo, ARGB image 1920×1080 cleared, FreeType text, same font",
          "CairoPeer", 1, ratioText("frame/peer", frame, peer),
          "≤ 2.0 (wall time): " + verdict(frame > 0 && peer > 0, frame <= 2.0 * peer));
    t.row("4 CPU peer, CPU", "row 4's CPU time of its one thread (`CLOCK_THREAD_CPUTIME_ID`)",
          "CairoPeer:caller_cpu", 1, ratioText("peer cpu/peer", peerCpu, peer), "");
    const double core = t.median("FrameCoreProfile");
    t.row("4 Core profile", "row 1 into a GLX 3.3 core-profile context: the programmable backend",
          "FrameCoreProfile", 1,
          ratioText("core/peer", core, peer) + "; " + ratioText("core/frame", core, frame), "");
    const double vulkan = t.median("VulkanFrame");
    // The part of the Vulkan frame spent recording. It goes into the row's description, and only
    // when it was measured, so the text never quotes a time of zero.
    const double recording = t.median("VulkanFrame:record_wall");
    t.row("4 Vulkan",
          "the Vulkan example's frame on lavapipe: row 1's port records the heavy frame with no "
          "context (`KX_IOCTL_RECORD_FRAME`), examples/vulkan clears a 1920×1080 image and "
          "draws it there with one pipeline, its pages already uploaded, and waits for it; "
          "against row 1, the OpenGL frame on llvmpipe" +
              (recording > 0 ? " (recording " + duration(recording) + " of it)" : std::string()),
          "VulkanFrame", 1, ratioText("vulkan/gl", vulkan, frame), "");

    // Input and floor are divided by the same number of records, so their ratio compares one
    // record with one record.
    const double input = t.median("Input/1", in1);
    const double copyFloor = t.median("InputFloor/1", in1);
    t.row("5 Input", "`KX_InputCommonData`, 100 faces per call, port holding 200, per record",
          "Input/1", in1, ratioText("input/floor", input, copyFloor),
          "≤ 3: " + verdict(input > 0 && copyFloor > 0, input <= 3 * copyFloor));
    t.row("5 Input floor", "one allocation and copy of 32 + 656 bytes per record",
          "InputFloor/1", in1, "", "");

    // Taking differences cancels the cost that does not grow with the scene, such as the motion
    // grid. With 2, 5 and 17 ms for the three sizes, (17 - 5) / (4 × (5 - 2)) gives 1.00, while
    // plain 16×/1× would show 8.5 and hide the linear growth. Requiring frame4 > frame keeps the
    // divisor above 0.
    const double frame4 = t.median("Frame/4"), frame16 = t.median("Frame/16");
    // Linear growth: the cost added from 4× to 16× is four times the cost added from 1× to 4×.
    const double marginal = (frame4 > frame && frame16 > 0)
                                ? (frame16 - frame4) / (4 * (frame4 - frame))
                                : 0;
    t.row("6 Frame 4×", "128 faces, 128 vehicles, 64 bodies, same motion grid", "Frame/4", 1,
          ratioText("4×/1×", frame4, frame), "");
    // The limits 0.8 and 1.25 are reciprocals, so the tolerance is the same factor in both
    // directions, and both ends are excluded.
    t.row("6 Frame 16×", "512 faces, 512 vehicles, 256 bodies, same motion grid", "Frame/16", 1,
          ratioText("16×/1×", frame16, frame) + format("; added 4→16 / 4 × added 1→4: %.2f", marginal),
          "linear (1.00): " + verdict(marginal > 0, marginal > 0.8 && marginal < 1.25));
    // Each size is divided by its own number of records, so linear input cost shows as a ratio
    // near 1 here and not near 4 or 16.
    const double input4 = t.median("Input/4", in4), input16 = t.median("Input/16", in16);
    t.row("6 Input 4×", "400 faces per call, port holding 800, per record", "Input/4", in4,
          ratioText("per record 4×/1×", input4, input) + "; " +
              ratioText("input/floor", input4, t.median("InputFloor/4", in4)),
          "");
    t.row("6 Input 16×", "1600 faces per call, port holding 3200, per record", "Input/16", in16,
          ratioText("per record 16×/1×", input16, input) + "; " +
              ratioText("input/floor", input16, t.median("InputFloor/16", in16)),
          "per record 16×/1× ≤ 1.2: " +
              verdict(input > 0 && input16 > 0, input16 <= 1.2 * input));
    const double one = t.median("PortsInThreads/1"), four = t.median("PortsInThreads/4");
    // Waits of all drawing threads summed over a round, against the round: one frame per thread.
    const double waitOne = t.median("PortsInThreads/1:lock_wait");
    const double waitFour = t.median("PortsInThreads/4:lock_wait");
    // The waits are summed over threads but divided by the wall time of one round, so four threads
    // waiting 0.1 ms each in a 10 ms round give 4 %, and the share can in principle pass 100 %.
    const double shareOne = one > 0 ? waitOne / one : 0, shareFour = four > 0 ? waitFour / four : 0;
    t.row("6 One port", "the heavy frame on one port from one thread of its own",
          "PortsInThreads/1", 1, format("lock waits/frame %.1f%%", shareOne * 100), "");
    // Floors drawn by the same threads show how far the GL work alone scales. If ports go from 10
    // to 15 ms and floors from 8 to 10 ms, 1.50 / 1.25 gives 1.20: a fifth more growth than the GL
    // work explains, over the goal of 1.10.
    const double floorOne = t.median("FloorsInThreads/1");
    const double floorFour = t.median("FloorsInThreads/4");
    // What llvmpipe alone allows four threads: four/one of the ports against four/one of floors.
    const double overFloors =
        one > 0 && four > 0 && floorOne > 0 && floorFour > 0 ? (four / one) / (floorFour / floorOne)
                                                             : 0;
    // No waiting at all is a valid result, so the lock verdict asks whether the round ran, not
    // whether the share is above 0.
    t.row("6 Four ports",
          "four ports, four threads, four contexts, drawn at once (per round); lock waits: text "
          "lock, font sets and registry lock, all threads summed",
          "PortsInThreads/4", 1,
          ratioText("four/one", four, one) + format("; lock waits steady %.1f%%", shareFour * 100) +
              format("; four/one over floors %.2f", overFloors),
          "lock waits < 2 %: " + verdict(four > 0, shareFour < 0.02) +
              "; four/one over floors ≤ 1.10: " + verdict(overFloors > 0, overFloors <= 1.10) +
              " (four/one 1.00 if parallel, 4.00 if serial)");
    const double cpuOne = t.median("PortsInThreads/1:process_cpu");
    const double cpuFour = t.median("PortsInThreads/4:process_cpu");
    t.row("6 Four ports, CPU",
          "CPU time of every thread of the process per round of row 6 Four ports (one port: "
          + duration(cpuOne) + ")",
          "PortsInThreads/4:process_cpu", 1,
          ratioText("all cpu four/one", cpuFour, cpuOne) + "; " +
              ratioText("drawing threads cpu four/one", t.median("PortsInThreads/4:drawing_cpu"),
                        t.median("PortsInThreads/1:drawing_cpu")),
          "");

    t.row("6 One floor", "row 2 New floor drawn by one of the same threads in its own context",
          "FloorsInThreads/1", 1, "", "");
    t.row("6 Four floors",
          "row 2 New floor in the four threads' contexts at once (per round): the GL work of row 6 "
          "Four ports without the library",
          "FloorsInThreads/4", 1, ratioText("four/one", floorFour, floorOne), "");

    // Both shares of changing labels get a row, but the goal applies to 34 alone; the other row is
    // there for comparison and leaves its goal cell empty.
    for (const int percent : {8, 34}) {
        // The percentage is part of the benchmark's registered name, so this list has to match the
        // arguments it is run with; otherwise the row reads "not run".
        const std::string name = "PortsChangingLabels/" + std::to_string(percent);
        const double round = t.median(name);
        const double share = round > 0 ? t.median(name + ":lock_wait") / round : 0;
        const bool goal = percent == 34;
        t.row("6 Four ports, " + std::to_string(percent) + " % changing",
              "row 6 Four ports with a new report before every round (untimed) in which " +
                  format("%.0f", t.median(name + ":labels_changed")) +
                  " of the frame's 384 texts show new values: labels no port has laid out",
              name, 1,
              ratioText("changing/steady", round, four) +
                  format(goal ? "; lock waits changing %.1f%%" : "; lock waits/frame %.1f%%",
                         share * 100),
              goal ? "lock waits < 5 %: " + verdict(round > 0, share < 0.05) : "");
    }
    const double listOne = t.median("ListBuildInThreads/1");
    const double listFour = t.median("ListBuildInThreads/4");
    t.row("6 List build, one thread",
          "row 1 List build on a port of its own, from one of four threads with contexts of their own",
          "ListBuildInThreads/1", 1, ratioText("list one thread/row 1 list", listOne, list), "");
    // The share is worked out in place, with its own guard, because dividing by an absent round
    // would print a NaN or infinity.
    t.row("6 List build, four threads",
          "the same in the four threads at once (per round)", "ListBuildInThreads/4", 1,
          ratioText("four/one", listFour, listOne) +
              format("; lock waits/round %.1f%%",
                     listFour > 0 ? 100 * t.median("ListBuildInThreads/4:lock_wait") / listFour : 0),
          "");

    // The wall is compared with `one`, the port drawn from a thread of its own, and its floor with
    // the floor drawn the same way. For example, a wall of 13 ms against 10 and a wall floor of 12
    // ms against 10 give 1.30 / 1.20, or 1.08 over the floor.
    const double wallOne = t.median("WallInThreads/1"), wallFour = t.median("WallInThreads/4");
    const double wallFloor = t.median("WallFloor");
    // What the library adds to the wall beyond llvmpipe's and the window system's own cost of
    // sixteen contexts: wall/one of the ports against wall/one of the floors.
    const double wallOverFloor = wallOne > 0 && one > 0 && wallFloor > 0 && floorOne > 0
                                     ? (wallOne / one) / (wallFloor / floorOne)
                                     : 0;
    t.row("6 Wall",
          "the heavy picture as a wall of 16 tiles of 480×270, each its own window, context and "
          "port with the sixteenth of the scene that lies in it, drawn in turn by one thread, "
          "each tile flushed, `glFinish` in every context at the end (per round)",
          "WallInThreads/1", 1,
          ratioText("wall/one", wallOne, one) + format("; wall/one over floor %.2f", wallOverFloor),
          "wall/one ≤ 1.3: " + verdict(wallOne > 0 && one > 0, wallOne <= 1.3 * one) +
              "; wall/one over floor ≤ 1.3: " + verdict(wallOverFloor > 0, wallOverFloor <= 1.3));
    t.row("6 Wall floor",
          "row 6 Wall's windows and contexts, each drawing its tile's own draw list as row 2 New "
          "floor draws it, in turn, each tile flushed, `glFinish` in every context at the end: the "
          "wall's GL and window-system work without the library",
          "WallFloor", 1, ratioText("wall floor/one floor", wallFloor, floorOne), "");
    t.row("6 Wall, four threads", "row 6 Wall drawn by four render threads, four tiles each",
          "WallInThreads/4", 1,
          ratioText("wall/one", wallFour, one) + "; " +
              ratioText("four threads/one thread", wallFour, wallOne),
          "");

    // A copy, because the caller's notes are const and more are appended below. The caller's notes
    // come first in the printed list.
    std::vector<std::string> checks = notes;
    // A second measurement of the same CPU time over the whole benchmark loop. It is put beside
    // the per-draw figure as a note, so that a large gap between them is visible; no goal depends
    // on it.
    const double gbCpu = t.median("Frame/1:gb_cpu");
    if (callerCpu > 0 && gbCpu > 0)
        checks.push_back("Row 1's caller CPU measured around each draw: " + duration(callerCpu) +
                         "; Google Benchmark's cpu_time of the row (its thread, whole loop): " +
                         duration(gbCpu) + ".");

    // The suffix is the switch: /1 draws with interpolation and /0 without, both on the same
    // scene, so on/off isolates its cost.
    t.row("7 Interpolated", "row 1's scene reported twice, 40 ticks apart, drawn between the two "
          "with `KX_TRACK_INTERPOLATE`", "FrameInterpolated/1", 1,
          ratioText("on/off", t.median("FrameInterpolated/1"), t.median("FrameInterpolated/0")) +
              "; " + ratioText("on/row 1", t.median("FrameInterpolated/1"), frame),
          "");

    // The benchmark reports the draw with recording on as its iteration time and the other as a
    // counter averaged over iterations. Both are thus seconds per frame from the same alternating
    // loop, and their ratio is little affected by drift in machine load.
    const double recordingOn = t.median("FrameRecording");
    const double recordingOff = t.median("FrameRecording:off_wall");
    t.row("8 Recording", "row 1's draw with a session recording running "
          "(`KX_IOCTL_START_RECORDING`), each after one with it switched off", "FrameRecording", 1,
          ratioText("recording on/off", recordingOn, recordingOff) +
              format("; %.0f file bytes per frame of input and draw",
                     t.median("FrameRecording:file_bytes_per_frame")),
          "on/off ≤ 1.05: " +
              verdict(recordingOn > 0 && recordingOff > 0, recordingOn <= 1.05 * recordingOff));

    // The placement of label columns kept apart, its goal an absolute time.
    for (const bool inside : {false, true}) {
        // The false pass comes first, so the plain placement stands above the variant described in
        // terms of it. The time covers the whole crowd, not one column: 0.0042 s prints as 4.20 ms
        // and meets the 5 ms goal.
        const double placement = t.median(inside ? "PlaceCrowdApart/4" : "PlaceCrowdApart/0");
        t.row(inside ? "Place a crowd apart, inside" : "Place a crowd apart",
              inside ? "row Place a crowd apart with `KX_LABEL_KEEP_INSIDE`"
                     : "`KX_LABEL_APART` placement alone of 4096 crowded label columns",
              inside ? "PlaceCrowdApart/4" : "PlaceCrowdApart/0", 1,
              format(inside ? "apart inside %.2f ms" : "apart placement %.2f ms", placement * 1e3),
              "≤ 5 ms: " + verdict(placement > 0, placement <= 5e-3));
    }

    // As with the wall, the growth of the frame is divided by the growth of the bare GL work: 12
    // ms against 10 for the frames and 11 against 10 for the floors give 1.20 / 1.10, or 1.09.
    const double shapesFrame = t.median("ShapesFrame");
    const double shapesList = t.median("ShapesListBuild");
    const double shapesFloor = t.median("ShapesFloor");
    // What llvmpipe alone allows the shapes: shapes/frame against shapes floor/new floor.
    const double shapesOverFloor = shapesFrame > 0 && frame > 0 && shapesFloor > 0 && newFloor > 0
                                       ? (shapesFrame / frame) / (shapesFloor / newFloor)
                                       : 0;
    // The check is made only when the floor was timed. An empty answer means there is nothing to
    // report and adds no bullet.
    if (shapesFloor > 0) {
        const std::string check = shapesFloorCheck();
        if (!check.empty()) checks.push_back(check);
    }
    t.row("9 Shapes", "row 1's scene with full histories, 64 filled zones and 64 wires with "
          "direction marks, all counting and showing their counts, and a track behind every object",
          "ShapesFrame", 1,
          ratioText("shapes/frame", shapesFrame, frame) +
              format("; shapes over floor %.2f", shapesOverFloor),
          "≤ 1.25: " + verdict(shapesFrame > 0 && frame > 0, shapesFrame <= 1.25 * frame) +
              "; over floor ≤ 1.25: " + verdict(shapesOverFloor > 0, shapesOverFloor <= 1.25));
    t.row("9 Shapes floor", "row 9's draw list drawn by row 2 New floor's way: all fills in one "
          "`glDrawArrays(GL_TRIANGLES)`, the blended lines in one `glDrawArrays(GL_LINES)` a width, "
          "untextured, blended as plates are",
          "ShapesFloor", 1, ratioText("shapes floor/new floor", shapesFloor, newFloor), "");
    // Compared with row 1's list build, so the ratio shows what the added shapes cost in building
    // alone, without rasterising.
    t.row("9 Shapes list build", "row 9 into a drawer whose submission does nothing",
          "ShapesListBuild", 1, ratioText("shapes list/list", shapesList, list),
          "≤ 1.5: " + verdict(shapesList > 0 && list > 0, shapesList <= 1.5 * list));

    // Assembled last, since str() returns a copy of the rows written so far and the notes are
    // complete only now. The blank lines between the parts matter: Markdown needs them to tell the
    // paragraph, the tables and the bullet list apart.
    std::ostringstream out;
    out << "Machine: " << machine.cpu << ", " << machine.cores << " cores; GL renderer: "
        << machine.renderer << "; " << machine.date << "; load average " << machine.load
        << " at the start" << (machine.loadEnd.empty() ? "" : ", " + machine.loadEnd + " at the end")
        << ".\n\n"
        << t.str() << "\n"
        << labelStyleTable(samples) << "\n"
        << boundedRowsTable(samples) << "\n";
    for (const std::string& note : checks) out << "- " << note << "\n";
    return out.str();
}
