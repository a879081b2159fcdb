#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Seconds per iteration of every repetition of every benchmark, keyed "Name/arg"; a row's
// counters are kept as "Name/arg:counter", and Google Benchmark's cpu_time (the benchmark
// thread's CPU time) as "Name/arg:gb_cpu".
using RunSamples = std::map<std::string, std::vector<double>>;

// The usual console output, keeping every repetition for the table.
class SampleReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const RunSamples& samples() const { return samples_; }

private:
    RunSamples samples_;
};

// Median and interquartile range of one benchmark's repetitions.
struct Summary {
    bool present = false;
    double median = 0;
    double spread = 0;  // (third quartile - first quartile) / median
};

Summary summarize(const RunSamples& samples, const std::string& name);
