#pragma once

// How far the burn has come, on standard error: on a terminal a bar redrawn in place (frames
// done, frames a second, time left); otherwise a plain line now and then, for a log.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class ProgressBar {
public:
    // `total`: the frames expected, -1 when not known.
    ProgressBar(int64_t total, std::FILE* out);
    // The frames done so far; redraws when enough time has passed.
    void update(int64_t done);
    // The last state, and the line ended.
    void finish(int64_t done);

    // The text shown for this state, without the bar's carriage return; `width` columns.
    static std::string line(int64_t done, int64_t total, double seconds, int width);

private:
    using Clock = std::chrono::steady_clock;
    void show(int64_t done);

    int64_t total_;
    std::FILE* out_;
    bool terminal_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
    bool drawn_ = false;
};
