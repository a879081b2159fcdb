/*
 * Turns a count of frames into a line of text and decides when to print it. update is cheap to
 * call per frame, as it prints only when the interval for a terminal or a log has passed; show
 * does the printing and notes the time, and finish prints the last state. line depends on its
 * arguments alone, so the text can be had without a terminal or a clock.
 */
#include "progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto kTerminalEvery = std::chrono::milliseconds(100);
constexpr auto kLogEvery = std::chrono::seconds(5);
constexpr int kBarCells = 30;

int terminalColumns(std::FILE* out) {
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// Rounded to whole seconds, with hours only when there are some: 65.4 gives 1:05 and 3725 gives
// 1:02:05. A negative time gives 0:00.
std::string clockTime(double seconds) {
    const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(int64_t total, std::FILE* out)
    : total_(total), out_(out), terminal_(isatty(fileno(out)) != 0) {}

// For 50 of 200 frames after 2 seconds: 25.0 fps, and 150 / 25 gives 0:06 left. With no total the
// time passed stands in place of the time left.
std::string ProgressBar::line(int64_t done, int64_t total, double seconds, int width) {
    const double speed = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    char numbers[160];
    if (total > 0) {
        const auto toGo = static_cast<double>(std::max<int64_t>(total - done, 0));
        const double left = speed > 0 ? toGo / speed : 0;
        std::snprintf(numbers, sizeof numbers, " %lld/%lld frames  %.1f fps  %s left",
                      static_cast<long long>(done), static_cast<long long>(total), speed,
                      speed > 0 ? clockTime(left).c_str() : "-:--");
    } else {
        std::snprintf(numbers, sizeof numbers, " %lld frames  %.1f fps  %s",
                      static_cast<long long>(done), speed, clockTime(seconds).c_str());
    }
    std::string text = numbers;
    // The brackets and a spare column take 3. At width 79 the 35 characters of the example leave
    // 41, so the bar has its full 30 cells, and a quarter done fills 7. Under 10 the bar is
    // dropped and the numbers stay.
    const int room = width - static_cast<int>(text.size()) - 3;
    if (total > 0 && room >= 10) {
        const int cells = std::min(kBarCells, room);
        // Capped, because the total may be an estimate and more frames may come.
        const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
        const int full = static_cast<int>(share * cells);
        text = "[" + std::string(static_cast<size_t>(full), '#') +
               std::string(static_cast<size_t>(cells - full), '-') + "]" + text;
    }
    return text;
}

void ProgressBar::show(int64_t done) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    if (terminal_) {
        const int width = terminalColumns(out_);
        std::string text = line(done, total_, seconds, width - 1);
        // Blanks cover what a longer line left behind, and text too long is cut. The last column
        // stays free so that the terminal does not wrap.
        text.resize(static_cast<size_t>(std::max(0, width - 1)), ' ');
        std::fprintf(out_, "\r%s", text.c_str());
    } else {
        // Width 0 leaves no room for a bar, so a log gets the numbers alone.
        std::fprintf(out_, "kxburn:%s\n", line(done, total_, seconds, 0).c_str());
    }
    std::fflush(out_);
    drawn_ = true;
    shown_ = Clock::now();
}

void ProgressBar::update(int64_t done) {
    const auto now = Clock::now();
    const auto every = terminal_ ? Clock::duration(kTerminalEvery) : Clock::duration(kLogEvery);
    // Until something is drawn the wait counts from the start, so a log's first line comes after 5
    // seconds.
    if (now - (drawn_ ? shown_ : start_) >= every) show(done);
}

void ProgressBar::finish(int64_t done) {
    if (!terminal_ && !drawn_) return;  // a short run: the closing line says it all
    show(done);
    if (terminal_) std::fputc('\n', out_);
}
