// The heavy frame of row 1 drawn on ports whose label style has one flag on (and all four), each
// port holding the same scene; timed as row 1 is.
#include "label_style_rows.h"
#include "bench_ports.h"

#include "bench_world.h"
#include "cpu_clock.h"
#include "core_list_floor.h"
#include "draw_list_floor.h"
#include "list_only_drawer.h"
#include "same_primitives.h"
#include "support/gl_window.h"
// Last: X11's macros (None) would clash with the library's names.
#include "core_profile_window.h"

#include "kestrix.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace {

constexpr int kFirstPort = benchports::kLabelStyles;

struct StyleRow {
    uint32_t flags;
    const char* name;
};

const StyleRow kRows[] = {
    {KX_LABEL_PLATE, "PLATE"},
    {KX_LABEL_OUTLINE, "OUTLINE"},
    {KX_LABEL_KEEP_INSIDE, "KEEP_INSIDE"},
    {KX_LABEL_APART, "APART"},
    {KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART, "all four"},
    {0, "pillarbox 1440 x 1080, minTextPixels 24"},  // the video rectangle row, below
};

// Not a flag: the row of a 4:3 video pillarboxed in the 16:9 window, its text given a floor
// that most of the scene's labels are below.
constexpr uint32_t kPillarboxRow = 0x10000;
constexpr uint16_t kPillarboxFloor = 24;

uint32_t rowArg(const StyleRow& row) {
    return row.name[0] == 'p' ? kPillarboxRow : row.flags;
}

void setPillarbox(int port) {
    const int32_t width = kWindowHeight * 4 / 3;
    KX_VIDEO_RECT rect = {sizeof rect, 0, (kWindowWidth - width) / 2, 0, width, kWindowHeight};
    KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
}

const OverlayPort& styledPort(uint32_t flags) {
    static std::map<uint32_t, std::unique_ptr<OverlayPort>> ports;
    auto& port = ports[flags];
    if (!port) {
        const bool pillarbox = flags == kPillarboxRow;
        port = std::make_unique<OverlayPort>(
            pillarbox ? benchports::kPillarbox : kFirstPort + static_cast<int>(flags),
            benchWorld().scene(1));
        KX_LABEL_STYLE style = {};
        style.size = sizeof style;
        style.flags = pillarbox ? 0 : flags;
        style.plateAlpha = 160;
        style.minTextPixels = pillarbox ? kPillarboxFloor : 0;
        KX_Ioctl(port->port(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
        if (pillarbox) setPillarbox(port->port());
    }
    return *port;
}

void FrameLabelStyle(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    if (!world.ok()) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    const OverlayPort& port = styledPort(static_cast<uint32_t>(state.range(0)));
    if (!port.ok()) {
        state.SkipWithError("KX_Open refused a label style port");
        return;
    }
    port.draw(world.window());  // fonts of this scene built
    glFinish();
    // The calling thread's CPU, as row 1 measures its own: llvmpipe's binning in the draw calls.
    double callerCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        port.draw(world.window());
        glFinish();
        callerCpu += threadCpuSeconds() - start;
    }
    state.counters["caller_cpu"] = benchmark::Counter(callerCpu, benchmark::Counter::kAvgIterations);
}

constexpr uint32_t kAllFour = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;

// Row 2 New floor's way of drawing a style port's draw list: the least llvmpipe takes for its
// lines, glyphs, outlines and plates. Against the new floor, what the style costs the renderer
// itself; against the styled frame, what the library adds to it.
const DrawListFloor& styleFloor(uint32_t flags) {
    static std::map<uint32_t, std::unique_ptr<DrawListFloor>> floors;
    auto& floor = floors[flags];
    if (!floor) {
        BenchWorld& world = benchWorld();
        world.window().makeCurrent();
        floor = std::make_unique<DrawListFloor>(recordDrawList(styledPort(flags), world.window()));
    }
    return *floor;
}

bool styleFloorReady(benchmark::State& state, uint32_t flags) {
    if (!benchWorld().ok()) {
        state.SkipWithError(benchWorld().error().c_str());
        return false;
    }
    if (!styledPort(flags).ok()) {
        state.SkipWithError("KX_Open refused a label style port");
        return false;
    }
    if (!styleFloor(flags).ok()) {
        state.SkipWithError(styleFloor(flags).error().c_str());
        return false;
    }
    return true;
}

void drawStyleFloor(benchmark::State& state, uint32_t flags) {
    if (!styleFloorReady(state, flags)) return;
    const DrawListFloor& floor = styleFloor(flags);
    double callerCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        floor.draw();
        glFinish();
        callerCpu += threadCpuSeconds() - start;
    }
    state.counters["caller_cpu"] = benchmark::Counter(callerCpu, benchmark::Counter::kAvgIterations);
}

void FramePlateFloor(benchmark::State& state) { drawStyleFloor(state, KX_LABEL_PLATE); }
BENCHMARK(FramePlateFloor)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);

// The all-four frame's floor: its pages of glyphs with their outlines mixed and drawn through
// the combiner, as the fixed-function backend draws them.
void FrameStylesFloor(benchmark::State& state) { drawStyleFloor(state, kAllFour); }
BENCHMARK(FrameStylesFloor)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);

// The same list in the core-profile rows' context, drawn as the programmable backend draws it.
void FrameCoreStylesFloor(benchmark::State& state) {
    if (!styleFloorReady(state, kAllFour)) return;
    const CoreProfileWindow& core = coreProfileWindow();
    if (!core.ok()) {
        state.SkipWithError(core.error().c_str());
        return;
    }
    // Kept for the process, as the core-profile window is: its objects go with the context.
    static const CoreListFloor* const floor = [&core] {
        BenchWorld& world = benchWorld();
        world.window().makeCurrent();
        const CKXDrawList list = recordDrawList(styledPort(kAllFour), world.window());
        core.makeCurrent();
        return new CoreListFloor(list, kWindowWidth, kWindowHeight);
    }();
    if (!floor->ok()) {
        benchWorld().window().makeCurrent();
        state.SkipWithError(floor->error().c_str());
        return;
    }
    core.makeCurrent();
    floor->draw();
    glFinish();
    for (auto _ : state) {
        floor->draw();
        glFinish();
    }
    benchWorld().window().makeCurrent();
}
BENCHMARK(FrameCoreStylesFloor)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)
    ->MinTime(0.2);

void styleRows(benchmark::internal::Benchmark* b) {
    for (const StyleRow& row : kRows) b->Arg(rowArg(row));
    // As row 1, so that the ratio compares like with like.
    b->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);
}
BENCHMARK(FrameLabelStyle)->Apply(styleRows);

// Pixels darker than 60 in every channel around light label text on white, the text drawn with
// `flags`: what makes such labels readable on a bright picture.
int darkPixelsAroundLightText(uint32_t flags) {
    GlWindow gl(640, 360);
    if (!gl.ok()) return -1;
    gl.makeCurrent();
    gl.setHostProjection();
    const int port = benchports::kOutlineProbe;
    if (KX_Open(port) != 1) return -1;
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_LABEL_STYLE style{sizeof style, flags, 255, {}, 0, 0};  // an opaque plate, the darkest it gets
    KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    std::vector<RV_KX_OBJECT_FACE> faces(6);
    std::vector<RV_KX_INTL_OBJECT> objects(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        RV_KX_OBJECT_FACE& face = faces[i];
        face = RV_KX_OBJECT_FACE{};
        face.dwColor = 0xF0F0F0;
        face.nCenterX = static_cast<int16_t>(900 + 2600 * (i % 3));
        face.nCenterY = static_cast<int16_t>(1800 + 4000 * (i / 3));
        face.nHalfWidth = 500;
        face.nHalfHeight = 1200;
        face.byShowMask = 0x01 | 0x04 | 0x08 | 0x80;  // ID, CONF, QLTY and score rows, no box
        face.nID = 4711 + static_cast<int32_t>(i);
        face.byConfidence = 93;
        face.byQuality = 77;
        face.fScore = 0.75f;
        objects[i] = RV_KX_INTL_OBJECT{};
        objects[i].byClassID = INTL_CLASS_FACE;
        objects[i].nObjectID = static_cast<int32_t>(i + 1);
        objects[i].nFrameNo = 10;
        objects[i].nPTS = 100;
        objects[i].pObject = &face;
    }
    KX_InputCommonData(port, KX_DATATYPE_INTL, objects.data(),
                       static_cast<int>(objects.size() * sizeof objects[0]), 10);
    gl.clear(1, 1, 1);
    KX_Draw_PTS(port, gl.display(), gl.handle(), 100, 10);
    const std::vector<unsigned char> rgb = gl.readPixels();
    KX_Close(port);
    int dark = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        dark += rgb[i] < 60 && rgb[i + 1] < 60 && rgb[i + 2] < 60;
    return dark;
}

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

// A figure named in the Ratio column, "name 1.23"; empty when either side did not run.
std::string namedRatio(const char* name, const Summary& a, const Summary& b) {
    if (!a.present || !b.present || a.median <= 0 || b.median <= 0) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", name, a.median / b.median);
    return text;
}

// The ratio alone: the column's ratio to row 1.
std::string plainRatio(const Summary& a, const Summary& b) {
    if (!a.present || !b.present || a.median <= 0 || b.median <= 0) return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a.median / b.median);
    return text;
}

// "≤ 1.10: met" for a named ratio at most `bound`.
std::string ratioGoal(const Summary& a, const Summary& b, double bound) {
    char text[64];
    if (!a.present || !b.present || a.median <= 0 || b.median <= 0) {
        std::snprintf(text, sizeof text, "≤ %.2f: not measured", bound);
        return text;
    }
    std::snprintf(text, sizeof text, "≤ %.2f: %s", bound,
                  a.median <= bound * b.median ? "met" : "**missed**");
    return text;
}

struct TableRow {
    std::string label;
    Summary timed;
    std::string ratio;
    std::string goal;
};

void writeRow(std::ostringstream& out, const TableRow& row) {
    out << "| " << row.label << " | ";
    if (!row.timed.present) {
        out << "not run | | | " << row.goal << " |\n";
        return;
    }
    char spread[32];
    std::snprintf(spread, sizeof spread, "±%.1f%%", row.timed.spread * 50);
    out << milliseconds(row.timed.median) << " | " << spread << " | " << row.ratio << " | "
        << row.goal << " |\n";
}

std::string joined(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    return b.empty() ? a : a + "; " + b;
}

// What the all-four floor sends OpenGL and draws, against the all-four frame.
std::string stylesFloorCheck() {
    BenchWorld& world = benchWorld();
    world.window().makeCurrent();  // the probe of dark pixels had a window of its own
    const OverlayPort& port = styledPort(kAllFour);
    const DrawListFloor& floor = styleFloor(kAllFour);
    const PrimitiveComparison same =
        comparePrimitives([&] { port.draw(world.window()); }, [&] { floor.draw(); });
    const int differing =
        differingPixels(world.window(), [&] { port.draw(world.window()); }, [&] { floor.draw(); });
    char text[320];
    std::snprintf(text, sizeof text,
                  "The all-four floor sends OpenGL %s (%zu lines, %zu glyph triangles; feedback "
                  "mode, any order); pixels where its picture differs from the all-four frame's: "
                  "%d of %d.",
                  same.same ? "the same lines and glyph quads as the all-four frame"
                            : ("NOT what the frame sends: " + same.difference).c_str(),
                  same.lines, same.polygons, differing, kWindowWidth * kWindowHeight);
    return text;
}

}  // namespace

std::string labelStyleTable(const RunSamples& samples) {
    const Summary frame = summarize(samples, "Frame/1");
    const Summary frameCpu = summarize(samples, "Frame/1:caller_cpu");
    const int outlineDark = darkPixelsAroundLightText(KX_LABEL_OUTLINE);
    std::ostringstream out;
    out << "| Label style (`KX_IOCTL_SET_LABEL_STYLE`) | Median | Spread (± half IQR) | "
           "Ratio, same run (to row 1 unless named) | Goal |\n"
        << "|---|---:|---:|---|---|\n";
    for (const StyleRow& row : kRows) {
        const std::string name = "FrameLabelStyle/" + std::to_string(rowArg(row));
        const Summary timed = summarize(samples, name);
        TableRow line{row.name, timed, plainRatio(timed, frame), ""};
        if (row.flags == KX_LABEL_PLATE && row.name[0] != 'p') {
            const Summary cpu = summarize(samples, name + ":caller_cpu");
            line.ratio = joined(line.ratio, namedRatio("plate cpu", cpu, frameCpu));
            line.goal = "plate cpu " + ratioGoal(cpu, frameCpu, 1.10);
        } else if (row.flags == KX_LABEL_OUTLINE) {
            line.ratio = joined(line.ratio, "outline dark " + std::to_string(outlineDark));
            line.goal = std::string("outline dark ≥ 300: ") +
                        (outlineDark >= 300 ? "met" : "**missed**");
        } else if (row.flags == kAllFour) {
            line.ratio = joined(line.ratio, namedRatio("styles wall", line.timed, frame));
        } else if (row.name[0] == 'p') {
            line.goal = ratioGoal(timed, frame, 1.20);
        }
        writeRow(out, line);
    }
    // What the styles cost llvmpipe alone: each style frame's draw list drawn as row 2 New floor
    // draws row 1's, against that floor; and the styled frame against its own floor.
    const Summary newFloor = summarize(samples, "FrameNewFloor");
    const Summary newFloorCpu = summarize(samples, "FrameNewFloor:caller_cpu");
    const Summary plateFloor = summarize(samples, "FramePlateFloor");
    writeRow(out, {"PLATE's draw list as row 2 New floor draws it",
                   plateFloor,
                   joined(namedRatio("floor/new floor", plateFloor, newFloor),
                          namedRatio("caller cpu", summarize(samples, "FramePlateFloor:caller_cpu"),
                                     newFloorCpu)),
                   ""});
    const Summary allFour = summarize(samples, "FrameLabelStyle/" + std::to_string(kAllFour));
    const Summary stylesFloor = summarize(samples, "FrameStylesFloor");
    writeRow(out, {"all four's draw list as row 2 New floor draws it, pages with outlines through "
                   "the combiner as fixed function draws them",
                   stylesFloor,
                   joined(namedRatio("floor/new floor", stylesFloor, newFloor),
                          namedRatio("styles over floor", allFour, stylesFloor)),
                   "styles over floor " + ratioGoal(allFour, stylesFloor, 1.10)});
    // The core profile's rows, whose backend draws a glyph with its outline in one quad.
    const Summary core = summarize(samples, "FrameCoreProfile");
    const Summary coreStyled = summarize(samples, "FrameCoreProfileStyled");
    writeRow(out, {"all four, GLSL 1.50 core profile (ratio to row 4 Core profile)", coreStyled,
                   namedRatio("core styles wall", coreStyled, core), ""});
    const Summary coreFloor = summarize(samples, "FrameCoreStylesFloor");
    writeRow(out, {"all four's draw list as a floor in the core profile: lines widened and glyph "
                   "quads split as the backend does beforehand, uploaded in one buffer, two "
                   "`glDrawArrays`, the backend's shaders",
                   coreFloor, namedRatio("core styles over floor", coreStyled, coreFloor),
                   "core styles over floor " + ratioGoal(coreStyled, coreFloor, 1.10)});
    if (stylesFloor.present) out << "\n- " << stylesFloorCheck() << "\n";
    // Goal: at least 300, the plate's figure in the same picture being far above.
    out << "\n- Light label text on white, pixels darker than 60: outline dark " << outlineDark
        << " (plate "
        << darkPixelsAroundLightText(KX_LABEL_PLATE) << ", neither "
        << darkPixelsAroundLightText(0) << "; goal: outline at least 300).\n";
    return out.str();
}
