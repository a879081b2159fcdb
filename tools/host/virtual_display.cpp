#include "virtual_display.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int kNumberTimeoutMs = 20000;  // Xvfb on a loaded machine takes a few seconds at most
constexpr auto kReadyTimeout = std::chrono::seconds(10);

class XvfbServer {
public:
    explicit XvfbServer(pid_t pid) : pid_(pid) {}
    ~XvfbServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

private:
    pid_t pid_;
};

// Stopped after everything the tool registered at exit once the server ran (Mesa's, Xlib's),
// so nothing talks to a server that is gone.
std::unique_ptr<XvfbServer>& startedServer() {
    static std::unique_ptr<XvfbServer> server;
    return server;
}

// The first connection that answers stays open while the tool runs: a server started without
// -noreset resets when its last client leaves, and refuses the toolkit's connection meanwhile.
bool displayAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    static Display* const kept = display;
    if (display != kept) XCloseDisplay(display);
    return true;
}

std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string file = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(file.c_str(), X_OK) == 0) return file;
        start = end + 1;
    }
    return {};
}

std::string whyNoDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "DISPLAY is not set";
    return std::string("the X display ") + display + " does not answer";
}

// The display number Xvfb writes to `fd` once it listens, or empty.
std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    char ch = 0;
    while (poll(&p, 1, kNumberTimeoutMs) > 0 && read(fd, &ch, 1) == 1 && ch != '\n')
        number += ch;
    return number;
}

// Xvfb with a screen of at least this size, its display number in `number`; its pid, or -1.
pid_t startXvfb(const std::string& xvfb, int width, int height, std::string& number) {
    const std::string screen = std::to_string(std::max(width, 1920)) + "x" +
                               std::to_string(std::max(height, 1080)) + "x24";
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the tool, however the tool ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
              "+extension", "GLX", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid > 0) number = readDisplayNumber(fds[0]);
    close(fds[0]);
    return pid;
}

bool waitUntilAnswering() {
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    while (!displayAnswers()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

bool ensureDisplay(const char* program, int width, int height, DisplayUser user,
                   std::string& error) {
    if (startedServer() || displayAnswers()) return true;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (user == DisplayUser::Toolkit && wayland != nullptr && *wayland != '\0') return true;
    const std::string why = whyNoDisplay();
    const std::string xvfb = programOnPath("Xvfb");
    if (xvfb.empty()) {
        error = "no X display (" + why +
                ") and no Xvfb to start one: install it (apt-get install xvfb), or run under "
                "an X server (xvfb-run -a " + program + " ...)";
        return false;
    }
    std::string number;
    const pid_t pid = startXvfb(xvfb, width, height, number);
    if (pid < 0) {
        error = "no X display (" + why + ") and Xvfb could not be started";
        return false;
    }
    startedServer() = std::make_unique<XvfbServer>(pid);
    const std::string display = ":" + number;
    if (!number.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (number.empty() || !waitUntilAnswering()) {
        startedServer().reset();
        error = "no X display (" + why + ") and the Xvfb started for it did not answer";
        return false;
    }
    if (user == DisplayUser::Toolkit) {
        setenv("GDK_BACKEND", "x11", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    std::fprintf(stderr, "%s: no X display (%s); started Xvfb on %s for this run\n", program,
                 why.c_str(), display.c_str());
    return true;
}
