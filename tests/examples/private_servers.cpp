/*
 * Starts a display server as a child process for the life of one object and waits until it can
 * take clients. Xvfb reports its display number through a pipe, while Weston counts as ready once
 * its socket appears in the runtime folder. Both constructors block until then, or give up after
 * ten seconds without a sign. A failed start throws nothing and shows only in running().
 */
#include "private_servers.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string file =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) return file;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

PrivateXServer::PrivateXServer() {
    const std::string xvfb = programOnPath("Xvfb");
    int fds[2];
    if (xvfb.empty() || pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // Its notes on display numbers it found taken are no test's business.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        // -displayfd: the server picks a free display number and writes it to the pipe.
        // -noreset: a tool that checks the display and hangs up would otherwise reset it under
        // the client that connects next.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
              "+extension", "GLX", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when execl() fails; _exit() keeps the forked copy from running the test
        // program's exit handlers.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early ends the pipe at once instead
    // of costing the full poll() timeout.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() {
    // Without a child pid_ is -1, and kill(-1) would signal every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

HeadlessWeston::HeadlessWeston(const std::string& runtimeDir) {
    const std::string weston = programOnPath("weston");
    if (weston.empty()) return;
    socket_ = "kestrix-" + std::to_string(getpid());
    weston_ = std::make_unique<ChildProcess>(
        weston,
        std::vector<std::string>{"--backend=headless-backend.so", "--socket=" + socket_,
                                 "--idle-time=0"},
        Environment{{"XDG_RUNTIME_DIR", runtimeDir}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    // Ready once its socket is there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // On a timeout weston_ is kept, so output() can still tell why.
    while (weston_->started() && std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(runtimeDir + "/" + socket_)) {
            running_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HeadlessWeston::~HeadlessWeston() {
    if (weston_) weston_->stop();
}
