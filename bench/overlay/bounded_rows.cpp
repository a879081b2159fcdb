/*
 * Registers three Google Benchmark cases and turns the samples of two of them into a Markdown
 * table of medians judged against fixed limits. The close case keeps a second thread timing calls
 * on its own port while the benchmark's thread closes another port loaded with grids. The draw
 * case loads a port with the same grids once and then draws it repeatedly, while the placement
 * case needs neither port nor window. Table rows find their samples by benchmark name, so a
 * function and its row have to be renamed together.
 */
#include "bounded_rows.h"
#include "bench_ports.h"

#include "bench_world.h"

#include "kestrix.h"
#include "render/label_layout.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClosedPort = benchports::kBoundedClosed;
constexpr int kFedPort = benchports::kBoundedFed;
constexpr int kGridPort = benchports::kBoundedGrid;
constexpr int32_t kFinest = KX_ANALYSIS_SPACE;  // 8192 x 8192 cells: 64 MiB a grid
constexpr int kGrids = 10;

// Ten records of one finest grid, one frame apart, each with one moving cell unless `moving`
// is false; the cells are the host's and are copied by the input call.
struct FinestGrids {
    // Frames run from firstFrame and the second field from 1000, so with firstFrame 1 the sixth
    // record is frame 6 at 1005, the pair the draw benchmark asks for. All ten records point into
    // the one cells buffer, which keeps the host's side at 64 MiB; a copied object's records would
    // still point at the original's cells.
    explicit FinestGrids(uint32_t firstFrame) : cells(static_cast<size_t>(kFinest) * kFinest, 0) {
        cells[static_cast<size_t>(kFinest / 2) * kFinest + kFinest / 2] = 1;
        for (int i = 0; i < kGrids; ++i)
            records[i] = {firstFrame + i, 1000u + static_cast<uint32_t>(i), kFinest, kFinest,
                          cells.data()};
    }
    int input(int port) const {
        // The length is that of the whole array in bytes, so one call hands over all ten records,
        // under the last one's frame number.
        return KX_InputCommonData(port, KX_DATATYPE_MOTION, records, sizeof records,
                                  static_cast<int>(records[kGrids - 1].nFrameNo));
    }
    std::vector<uint8_t> cells;
    RV_KX_MOTION_FULL records[kGrids];
};

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // Skips the six characters of the key; stod passes over the padding and stops before the unit,
    // so 2048 kB gives 2.0. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Calls on port B, input and a stats read, one after the other until told to stop; the longest.
class FeedingThread {
public:
    FeedingThread() : thread_([this] { run(); }) {}
    ~FeedingThread() { stop(); }
    // May be called twice, as the destructor calls it again: the second call finds nothing to join
    // and returns the same figure. Reading longest_ is sound only after the join, since the thread
    // writes it without a lock.
    double stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return longest_;
    }

private:
    void run() {
        RV_KX_OBJECT_FACE face{};
        face.nCenterX = 4000;
        face.nCenterY = 4000;
        face.nHalfWidth = 200;
        face.nHalfHeight = 300;
        RV_KX_INTL_OBJECT record{};
        record.byClassID = INTL_CLASS_FACE;
        record.nObjectID = 1;
        record.pObject = &face;
        KX_FRAME_STATS stats{};
        stats.size = sizeof stats;
        // The flag is looked at only between pairs, so a pair held up when stop() is called still
        // finishes and counts. Each pass sends a new frame number, reusing the one record and face
        // on this stack.
        for (uint32_t frame = 1; !stop_; ++frame) {
            record.nFrameNo = frame;
            record.nPTS = frame;
            const auto start = std::chrono::steady_clock::now();
            KX_InputCommonData(kFedPort, KX_DATATYPE_INTL, &record, sizeof record,
                               static_cast<int>(frame));
            KX_Ioctl(kFedPort, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            longest_ = std::max(longest_, took);
        }
    }

    std::atomic<bool> stop_{false};
    double longest_ = 0;
    // Declared last so that stop_ and longest_ are initialised before the thread starts to use
    // them.
    std::thread thread_;
};

// The longest pair of calls on port B while port A, holding ten finest grids, is closed.
void CloseBesideAFedPort(benchmark::State& state) {
    // Built once outside the loop, so filling 64 MiB of cells is never part of a repetition's
    // timed stretch.
    const FinestGrids grids(1);
    KX_Open(kFedPort);
    for (auto _ : state) {
        state.PauseTiming();
        KX_Open(kClosedPort);
        KX_SetEnable(kClosedPort, KX_DATATYPE_MOTION, 1);
        grids.input(kClosedPort);
        state.ResumeTiming();
        FeedingThread feeding;
        // Lets the feeding get under way before the close begins; the same wait afterwards catches
        // calls still delayed once the close has returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = std::chrono::steady_clock::now();
        KX_Close(kClosedPort);
        const double close =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The reported time is the longest pair, not the length of the loop; the close's own
        // duration goes out as a counter. The maximum covers both waits too, so a stall there from
        // any other cause also shows.
        state.SetIterationTime(feeding.stop());
        state.counters["close"] = benchmark::Counter(close, benchmark::Counter::kAvgIterations);
    }
    KX_Close(kFedPort);
}
// One close per repetition, so each of the five samples is the worst pair around a single close.
BENCHMARK(CloseBesideAFedPort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(5);

// One draw of a port holding ten finest grids, one moving cell in the drawn one; the process's
// resident growth over the port's life so far as a counter (the host's cells freed).
void DrawAmongFinestGrids(benchmark::State& state) {
    BenchWorld& world = benchWorld();
    if (!world.ok()) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    // Static because the function is entered anew for each repetition: the baseline stays that of
    // the first entry, before the grids went in. It is read after benchWorld() so that the shared
    // window and scenes are not counted as growth.
    static double before = residentMiB();
    static bool fed = false;
    if (!fed) {
        KX_Open(kGridPort);
        KX_SetEnable(kGridPort, KX_DATATYPE_MOTION, 1);
        // The temporary dies at the end of this statement, so its 64 MiB of host cells are gone
        // before the growth is read.
        FinestGrids(1).input(kGridPort);
        fed = true;
    }
    auto draw = [&] {
        KX_Draw_PTS(kGridPort, world.window().display(), world.window().handle(), 1005, 6);
        // Waits for the rendering to complete, so the time covers the drawing itself and not just
        // the issuing of commands.
        glFinish();
    };
    // An untimed draw first, so that one-time work of the first draw stays out of the samples.
    draw();
    for (auto _ : state) draw();
    state.counters["resident_growth_mib"] = residentMiB() - before;
}
BENCHMARK(DrawAmongFinestGrids)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(10)
    ->MinTime(0.2);

// The label columns of 4096 faces crowded over a 1920 x 1080 window, as tall and wide as eight
// label rows make them, in a fixed random layout.
std::vector<LabelRect> crowdedColumns() {
    std::mt19937 random(4096);
    std::uniform_real_distribution<float> x(0, 1800), y(0, 1000), width(60, 160);
    std::vector<LabelRect> columns;
    for (int i = 0; i < 4096; ++i) {
        // Whole-pixel corners. Columns may cross the window's edge, as a left of 1790 with a width
        // of 150 ends at 1940, which gives KX_LABEL_KEEP_INSIDE something to do.
        const float left = std::floor(x(random)), top = std::floor(y(random));
        columns.push_back({left, top, left + std::floor(width(random)), top + 8 * 17});
    }
    return columns;
}

// The placement alone (KX_LABEL_APART) of a frame of 4096 crowded columns.
void PlaceCrowdApart(benchmark::State& state) {
    const std::vector<LabelRect> columns = crowdedColumns();
    LabelLayout layout;
    for (auto _ : state) {
        // One layout serves all iterations and begins a new frame in each; the argument adds its
        // flag to KX_LABEL_APART, 0 adding none.
        layout.beginFrame(KX_LABEL_APART | static_cast<uint32_t>(state.range(0)), 1920, 1080);
        for (const LabelRect& column : columns) benchmark::DoNotOptimize(layout.place(column, -90, 0));
    }
}
BENCHMARK(PlaceCrowdApart)->Arg(0)->Arg(KX_LABEL_KEEP_INSIDE)->UseRealTime()
    ->Unit(benchmark::kMillisecond)->Repetitions(10)->MinTime(0.2);

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

// The limit is held twice, as seconds for the comparison and as text for the table, so both must
// change together.
struct BoundRow {
    const char* row;
    const char* what;
    const char* name;
    double goalSeconds;
    const char* goal;
};

}  // namespace

std::string boundedRowsTable(const RunSamples& samples) {
    const BoundRow rows[] = {
        {"Close beside a fed port",
         "longest input + stats call on port B while port A, holding ten 8192 x 8192 grids, is "
         "closed",
         "CloseBesideAFedPort", 1e-3, "≤ 1 ms"},
        {"Draw among finest grids",
         "`KX_Draw_PTS` of a port holding ten 8192 x 8192 grids, one moving cell",
         "DrawAmongFinestGrids", 5e-3, "≤ 5 ms"},
    };
    std::ostringstream out;
    out << "| Bounded row | What is timed | Median | Spread (± half IQR) | Goal |\n"
        << "|---|---|---:|---:|---|\n";
    for (const BoundRow& row : rows) {
        const Summary s = summarize(samples, row.name);
        out << "| " << row.row << " | " << row.what << " | ";
        if (!s.present) {
            // Fills the median cell and leaves the spread empty, so the row keeps its five columns
            // and still shows its goal.
            out << "not run | | " << row.goal << " |\n";
            continue;
        }
        char spread[32];
        // Half the spread as a percentage, hence 50 and not 100: 0.08 prints as ±4.0%.
        std::snprintf(spread, sizeof spread, "±%.1f%%", s.spread * 50);
        out << milliseconds(s.median) << " | " << spread << " | " << row.goal << ": "
            << (s.median <= row.goalSeconds ? "met" : "**missed**") << " |\n";
    }
    // The counter's samples are looked up as benchmark name, colon, counter name, so this string
    // must follow both. The 640 MiB in the text is ten grids of 64 MiB, printed for comparison
    // without a verdict.
    const Summary growth = summarize(samples, "DrawAmongFinestGrids:resident_growth_mib");
    if (growth.present) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "\nResident growth with the ten finest grids held and drawn: %.0f MiB "
                      "(bound: 640 MiB of grids).\n",
                      growth.median);
        out << text;
    }
    return out.str();
}
