// The overlay benchmark: prints Google Benchmark's report, then the table of the rows; with
// --table=FILE also writes the table there.
#include "bench_world.h"
#include "results_table.h"
#include "run_samples.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes --table=FILE out of the arguments; Google Benchmark refuses flags it does not know.
std::string takeTablePath(int& argc, char** argv) {
    std::string path;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--table=", 8) == 0)
            path = argv[i] + 8;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return path;
}

std::string glRenderer() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr ? renderer : "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    XInitThreads();  // ports are also drawn from threads of their own
    const std::string tablePath = takeTablePath(argc, argv);
    // Repetitions of all rows run in random order, so that a slow spell of the machine spreads
    // over every row instead of weighing on one side of a ratio.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    BenchWorld& world = benchWorld();
    if (!world.ok()) {
        std::fprintf(stderr, "bench_overlay: %s\n", world.error().c_str());
        return 1;
    }
    MachineInfo machine = describeMachine(glRenderer());
    SampleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    machine.loadEnd = loadAverage();

    const std::string table = resultsTable(reporter.samples(), machine, world.notes());
    std::printf("\n%s", table.c_str());
    if (!tablePath.empty()) {
        std::ofstream out(tablePath);
        out << "# Overlay benchmark, last run\n\n" << table;
        if (!out) {
            std::fprintf(stderr, "bench_overlay: cannot write %s\n", tablePath.c_str());
            return 1;
        }
    }
    benchmark::Shutdown();
    return 0;
}
