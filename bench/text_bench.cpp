// One label per call, drawn with FTGL's stock FTTextureFont built for every call (FTGL used the
// plain way) and with the library's cached paged font, at the sizes labels take in practice.
#include "drawer/linux_drawer.h"
#include "overlay/literal_text_drawer.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/text_counters.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "support/gl_window.h"

#include <FTGL/ftgl.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kLabels[] = {"ID=1234", "CONF=97", "AGE=35", "\xE5\xBC\xA0\xE4\xB8\x89",
                               "36.8"};
constexpr int kLabelCount = sizeof(kLabels) / sizeof(kLabels[0]);
constexpr int kLabelsPerFrame = 20;

// Made on the first call and shared by all the benchmarks, which therefore draw in one GL context.
// main calls it first, so a window that fails is reported before anything is measured.
GlWindow& benchWindow() {
    static GlWindow window(1024, 768);
    return window;
}

// A drawer for the 1024-pixel-wide window, where the size argument is the pixel size.
template <class Drawer>
struct BenchDrawer {
    Drawer drawer;
    BenchDrawer() {
        drawer.nWidth = benchWindow().width();
        drawer.nHeight = benchWindow().height();
        drawer.bSetUp = true;
    }
    // Row and label both repeat after five calls, so a label lands on its own earlier copy: at 50
    // pixels the rows start at y = 40, 94, 148, 202 and 256.
    void drawLabel(int index, int32_t pixelSize) {
        const float y = 40.0f + static_cast<float>(index % 5) * static_cast<float>(pixelSize + 4);
        const __KXPOINT outline[5] = {{300, y}, {600, y}, {600, y + pixelSize}, {300, y + pixelSize},
                                      {300, y}};
        drawer.DrawString(kLabels[index % kLabelCount], outline, 5, {1.0f, 1.0f, 0.0f}, pixelSize);
        // The GL's own work is counted as a frame would: finished once per frame of labels.
        if ((index + 1) % kLabelsPerFrame == 0) glFinish();
    }
};

// Bytes held by every texture of the current context; FTGL's names are not visible otherwise.
size_t liveTextureBytes() {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    size_t bytes = 0;
    // GL has no call that lists its textures, so the names 1 to 4095 are tried one by one; a
    // larger name would not be counted. Only level 0 is measured.
    for (GLuint name = 1; name < 4096; ++name) {
        if (!glIsTexture(name)) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        bytes += static_cast<size_t>(width) * static_cast<size_t>(height);  // GL_ALPHA: 1 byte
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return bytes;
}

// What one stock FTTextureFont holds in textures once the labels are drawn with it.
size_t stockFontTextureBytes(int32_t pixelSize) {
    ZR_Guard guard(&textLock());
    // The result is a difference, so textures already in the context cancel out. The font is still
    // alive at the second count: the return value is worked out before the unique_ptr destroys it.
    const size_t before = liveTextureBytes();
    std::unique_ptr<FTFont> font(makeTextFont(pixelSize, true));
    if (!font) return 0;
    for (const char* label : kLabels) font->Render(label);
    glFinish();
    return liveTextureBytes() - before;
}

void clearFontCache() { fontSets().clear(); }

size_t glyphBitmapBytes() {
    ZR_Guard guard(&textLock());
    return glyphAtlas().bytes();
}

// The texture counter comes from a separate font made after the timed loop, so it adds nothing to
// the measured time.
void TextPerCallStockFont(benchmark::State& state) {
    const auto pixelSize = static_cast<int32_t>(state.range(0));
    BenchDrawer<LiteralTextDrawer> bench;
    int label = 0;
    for (auto _ : state) bench.drawLabel(label++, pixelSize);
    state.counters["texture_bytes"] = static_cast<double>(stockFontTextureBytes(pixelSize));
}

// The benchmark library may call this several times while it looks for an iteration count, so each
// call clears the cache and warms it again, untimed, with every label once. The byte count is read
// before the final clear.
void TextCachedFont(benchmark::State& state) {
    const auto pixelSize = static_cast<int32_t>(state.range(0));
    BenchDrawer<CLinuxDrawer> bench;
    clearFontCache();
    for (int i = 0; i < kLabelCount; ++i) bench.drawLabel(i, pixelSize);  // font and glyphs made
    int label = 0;
    for (auto _ : state) bench.drawLabel(label++, pixelSize);
    state.counters["texture_bytes"] = static_cast<double>(glyphBitmapBytes());
    clearFontCache();
}

// The frame in which a size is first drawn: the font is built and its first glyphs rasterised.
void TextCachedFontFirstUse(benchmark::State& state) {
    const auto pixelSize = static_cast<int32_t>(state.range(0));
    BenchDrawer<CLinuxDrawer> bench;
    int label = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearFontCache();
        state.ResumeTiming();
        bench.drawLabel(label++, pixelSize);
        // Waits inside the timed part, so that the GL work of the new glyphs is charged to this
        // iteration and not to a later one.
        glFinish();
    }
    clearFontCache();
}

// 4096 names of five CJK characters each, no character in two names: 20,480 glyphs a frame,
// more bitmap bytes at 50 pixels than the glyph bound. The scene does not change: once its first
// frame has made the glyphs, a frame makes none.
std::vector<std::string> crowdOfNames() {
    std::vector<std::string> names(4096);
    // The codes run from 0x4E00 to 0x9DFF (4096 x 5 = 20,480 of them), and all of these take three
    // bytes in UTF-8.
    uint32_t code = 0x4E00;
    for (std::string& name : names)
        for (int c = 0; c < 5; ++c, ++code) {
            // The top 4, middle 6 and low 6 bits of the code, each under its UTF-8 marker: 0x4E00
            // gives E4 B8 80.
            name.push_back(static_cast<char>(0xE0 | code >> 12));
            name.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            name.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    return names;
}

void drawCrowd(BenchDrawer<CLinuxDrawer>& bench, const std::vector<std::string>& names,
               int32_t pixelSize) {
    for (size_t i = 0; i < names.size(); ++i) {
        // 64 columns by 64 rows: name 65 starts at (16, 12) and the last, 4095, at (1008, 756),
        // still inside the 1024 x 768 window. The outlines overlap their neighbours.
        const float x = static_cast<float>(i % 64) * 16.0f, y = static_cast<float>(i / 64) * 12.0f;
        const __KXPOINT outline[5] = {{x, y}, {x + 300, y}, {x + 300, y + 60}, {x, y + 60}, {x, y}};
        bench.drawer.DrawString(names[i].c_str(), outline, 5, {1.0f, 1.0f, 0.0f}, pixelSize);
    }
    bench.drawer.submitRecorded();
    glFinish();
}

void TextSteadySceneOverGlyphBound(benchmark::State& state) {
    const auto pixelSize = static_cast<int32_t>(state.range(0));
    const std::vector<std::string> names = crowdOfNames();
    BenchDrawer<CLinuxDrawer> bench;
    clearFontCache();
    // Two untimed frames come first and the counter is read only after them, so the difference
    // taken below holds just what the timed frames made.
    for (int frame = 0; frame < 2; ++frame) drawCrowd(bench, names, pixelSize);
    const uint64_t madeBefore = threadTextMakeCounts().glyphsRasterised;
    for (auto _ : state) drawCrowd(bench, names, pixelSize);
    const uint64_t made = threadTextMakeCounts().glyphsRasterised - madeBefore;
    // kAvgIterations divides the total by the iterations: 20,480 glyphs over 5 frames would show
    // as 4096.
    state.counters["glyphs_made"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["texture_bytes"] = static_cast<double>(glyphBitmapBytes());
    clearFontCache();
}

// printSideBySide looks up these same four sizes; one changed here alone would print as zeros
// there.
void labelSizes(benchmark::internal::Benchmark* b) {
    b->Arg(15)->Arg(28)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
}

BENCHMARK(TextPerCallStockFont)->Apply(labelSizes);
BENCHMARK(TextCachedFont)->Apply(labelSizes);
BENCHMARK(TextCachedFontFirstUse)->Apply(labelSizes);
BENCHMARK(TextSteadySceneOverGlyphBound)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps every run for the side-by-side table printed after the usual output.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double milliseconds = 0;
        double textureBytes = 0;
        double glyphsMade = 0;
    };
    // name -> pixel size -> result
    std::map<std::string, std::map<int, Result>> results;

    // Away from a terminal the colours are left out, so no escape codes end up in a log; the
    // columns stay.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows and failed runs stay out of the table. When a benchmark is repeated,
            // the last repetition overwrites the earlier ones.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // The argument arrives as text: "50" becomes the key 50. stoi throws on text that does
            // not start with a number, so a benchmark added to this program needs its pixel size
            // as first argument.
            Result& result = results[run.run_name.function_name][std::stoi(run.run_name.args)];
            // The time is per iteration in the run's own unit, and the multipliers are units per
            // second: 2500 us x 1000 / 1,000,000 = 2.5 ms.
            result.milliseconds = run.GetAdjustedRealTime() *
                                  benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto bytes = run.counters.find("texture_bytes");
            if (bytes != run.counters.end()) result.textureBytes = bytes->second.value;
            const auto made = run.counters.find("glyphs_made");
            if (made != run.counters.end()) result.glyphsMade = made->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printSideBySide(const RecordingReporter& reporter) {
    // A benchmark that a filter left out has no entry; it yields a Result of zeros, and looking it
    // up adds nothing to the map.
    auto find = [&](const char* name, int size) {
        const auto byName = reporter.results.find(name);
        if (byName == reporter.results.end()) return RecordingReporter::Result{};
        const auto bySize = byName->second.find(size);
        return bySize == byName->second.end() ? RecordingReporter::Result{} : bySize->second;
    };
    std::printf("\n%6s %16s %14s %10s %16s %16s %16s\n", "size", "per-call ms", "cached ms",
                "ratio", "per-call tex KB", "cached tex KB", "first use ms");
    for (int size : {15, 28, 50, 100}) {
        const auto perCall = find("TextPerCallStockFont", size);
        const auto cached = find("TextCachedFont", size);
        const auto first = find("TextCachedFontFirstUse", size);
        // Without a cached time the ratio is 0 instead of a division by zero; 3 ms against 0.02 ms
        // gives 150.
        const double ratio = cached.milliseconds > 0 ? perCall.milliseconds / cached.milliseconds : 0;
        std::printf("%6d %16.3f %14.4f %10.0f %16.0f %16.0f %16.3f\n", size, perCall.milliseconds,
                    cached.milliseconds, ratio, perCall.textureBytes / 1024, cached.textureBytes / 1024,
                    first.milliseconds);
    }
    const auto steady = find("TextSteadySceneOverGlyphBound", 50);
    std::printf("\n| Row | Frame ms | Glyphs made a frame | Bitmaps MiB | Goal |\n|---|---:|---:|---:|---|\n"
                "| steady scene over the glyph bound, 50 px | %.1f | %.0f | %.1f | 0 glyphs made a "
                "frame: %s |\n",
                steady.milliseconds, steady.glyphsMade, steady.textureBytes / (1 << 20),
                steady.glyphsMade == 0 ? "met" : "**missed**");
}

}  // namespace

// Initialize takes its own flags out of argv first, so that whatever remains can be refused as
// unknown.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!benchWindow().ok()) {
        std::fprintf(stderr, "%s\n", benchWindow().error().c_str());
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSideBySide(reporter);
    benchmark::Shutdown();
    return 0;
}
