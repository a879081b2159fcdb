/*
 * Collects the time of each benchmark repetition in seconds under its name, then reduces the
 * repetitions of one name to a median and a relative spread.
 */
#include "run_samples.h"

#include <algorithm>

namespace {

// Linear interpolation between the closest ranks.
double quantile(const std::vector<double>& sorted, double q) {
    const double position = q * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(position);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

}  // namespace

void SampleReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregates such as the mean are left out, or they would count as further repetitions.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        // The adjusted time is in the benchmark's own unit: 2.5 in milliseconds is divided by
        // 1000.
        const double seconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        samples_[name].push_back(seconds);
        samples_[name + ":gb_cpu"].push_back(
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        for (const auto& counter : run.counters)
            samples_[name + ":" + counter.first].push_back(counter.second.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

Summary summarize(const RunSamples& samples, const std::string& name) {
    Summary summary;
    const auto found = samples.find(name);
    if (found == samples.end() || found->second.empty()) return summary;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    summary.present = true;
    summary.median = quantile(sorted, 0.5);
    if (summary.median > 0)
        summary.spread = (quantile(sorted, 0.75) - quantile(sorted, 0.25)) / summary.median;
    return summary;
}
