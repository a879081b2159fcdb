// The heavy frame of row 1 drawn on ports whose label style has one flag on (and all four), each
// port holding the same scene; timed as row 1 is.
#include "label_style_rows.h"
#include "bench_ports.h"

#include "bench_world.h"
#include "cpu_clock.h"
#include "draw_list_floor.h"
#include "list_only_drawer.h"
#include "support/gl_window.h"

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

// Row 2 New floor's way of drawing the PLATE port's draw list: the least llvmpipe takes for its
// lines, glyphs and plates. Against the new floor, what plates cost the renderer itself.
const DrawListFloor& plateFloor() {
    static const std::unique_ptr<DrawListFloor> floor = [] {
        BenchWorld& world = benchWorld();
        world.window().makeCurrent();
        return std::make_unique<DrawListFloor>(
            recordDrawList(styledPort(KX_LABEL_PLATE), world.window()));
    }();
    return *floor;
}

void FramePlateFloor(benchmark::State& state) {
    if (!benchWorld().ok()) {
        state.SkipWithError(benchWorld().error().c_str());
        return;
    }
    if (!styledPort(KX_LABEL_PLATE).ok()) {
        state.SkipWithError("KX_Open refused a label style port");
        return;
    }
    const DrawListFloor& floor = plateFloor();
    if (!floor.ok()) {
        state.SkipWithError(floor.error().c_str());
        return;
    }
    double callerCpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        floor.draw();
        glFinish();
        callerCpu += threadCpuSeconds() - start;
    }
    state.counters["caller_cpu"] = benchmark::Counter(callerCpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FramePlateFloor)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->MinTime(0.2);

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

constexpr uint32_t kAllFour = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;

// The figures a script reads from the Ratio column, each named, beside the ratio of the row.
std::string namedFigure(const RunSamples& samples, const StyleRow& row, const Summary& frame,
                        const Summary& styled, int outlineDark) {
    char text[64] = "";
    if (row.name[0] == 'p') return text;
    if (row.flags == KX_LABEL_PLATE) {
        const Summary cpu = summarize(samples, "FrameLabelStyle/1:caller_cpu");
        const Summary frameCpu = summarize(samples, "Frame/1:caller_cpu");
        if (cpu.present && frameCpu.present && frameCpu.median > 0)
            std::snprintf(text, sizeof text, "; plate cpu %.2f", cpu.median / frameCpu.median);
    } else if (row.flags == kAllFour && frame.present && frame.median > 0) {
        std::snprintf(text, sizeof text, "; styles wall %.2f", styled.median / frame.median);
    } else if (row.flags == KX_LABEL_OUTLINE) {
        std::snprintf(text, sizeof text, "; outline dark %d", outlineDark);
    }
    return text;
}

}  // namespace

std::string labelStyleTable(const RunSamples& samples) {
    const Summary frame = summarize(samples, "Frame/1");
    const int outlineDark = darkPixelsAroundLightText(KX_LABEL_OUTLINE);
    std::ostringstream out;
    out << "| Label style (`KX_IOCTL_SET_LABEL_STYLE`) | Median | Spread (± half IQR) | "
           "Ratio to row 1, same run (plate cpu: caller CPU with PLATE / row 1's, goal ≤ 1.10; "
           "styles wall: all four / row 1, goal ≤ 1.40; outline dark: goal ≥ 300) |\n"
        << "|---|---:|---:|---:|\n";
    for (const StyleRow& row : kRows) {
        const Summary s = summarize(samples, "FrameLabelStyle/" + std::to_string(rowArg(row)));
        out << "| " << row.name << " | ";
        if (!s.present) {
            out << "not run | | |\n";
            continue;
        }
        char spread[32], ratio[32] = "—";
        std::snprintf(spread, sizeof spread, "±%.1f%%", s.spread * 50);
        if (frame.present && frame.median > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", s.median / frame.median);
        out << milliseconds(s.median) << " | " << spread << " | " << ratio
            << namedFigure(samples, row, frame, s, outlineDark) << " |\n";
    }
    // The plates' cost to llvmpipe alone: the PLATE frame's draw list against row 1's, both drawn
    // as row 2 New floor draws.
    const Summary plateFloor = summarize(samples, "FramePlateFloor");
    const Summary newFloor = summarize(samples, "FrameNewFloor");
    if (plateFloor.present) {
        char spread[32], ratio[64] = "—";
        std::snprintf(spread, sizeof spread, "±%.1f%%", plateFloor.spread * 50);
        const Summary cpu = summarize(samples, "FramePlateFloor:caller_cpu");
        const Summary floorCpu = summarize(samples, "FrameNewFloor:caller_cpu");
        if (newFloor.present && newFloor.median > 0 && floorCpu.present && floorCpu.median > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f; caller cpu %.2f",
                          plateFloor.median / newFloor.median, cpu.median / floorCpu.median);
        out << "| PLATE's draw list as row 2 New floor draws it (ratios to row 2 New floor) | "
            << milliseconds(plateFloor.median) << " | " << spread << " | " << ratio << " |\n";
    }
    // The core profile's rows, whose backend draws a glyph with its outline in one quad.
    const Summary core = summarize(samples, "FrameCoreProfile");
    const Summary coreStyled = summarize(samples, "FrameCoreProfileStyled");
    if (coreStyled.present) {
        char spread[32], ratio[48] = "—";
        std::snprintf(spread, sizeof spread, "±%.1f%%", coreStyled.spread * 50);
        if (core.present && core.median > 0)
            std::snprintf(ratio, sizeof ratio, "core styles wall %.2f", coreStyled.median / core.median);
        out << "| all four, GLSL 1.50 core profile (ratio to row 4 Core profile) | "
            << milliseconds(coreStyled.median) << " | " << spread << " | " << ratio << " |\n";
    }
    // Goal: at least 300, the plate's figure in the same picture being far above.
    out << "\n- Light label text on white, pixels darker than 60: outline dark " << outlineDark
        << " (plate "
        << darkPixelsAroundLightText(KX_LABEL_PLATE) << ", neither "
        << darkPixelsAroundLightText(0) << "; goal: outline at least 300).\n";
    return out.str();
}
