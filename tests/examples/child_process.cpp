/*
 * Runs a program through fork and execve with its output and errors on one pipe, and gathers what
 * it writes in output_. Both waits read through readSome, so the child does not stall on a full
 * pipe while a wait is running. Once the child is reaped pid_ goes back to -1, so that neither
 * stop nor the destructor signals a process id the system may have reused.
 */
#include "child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> mergedEnvironment(const Environment& env) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (env.count(entry.substr(0, entry.find('='))) == 0) merged.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) merged.push_back(name + "=" + value);
    return merged;
}

// The pointers refer to the strings' own buffers, so the strings must stay alive and unchanged
// until execve; the null ends the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Environment& env) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = mergedEnvironment(env);
    // Built before fork, because the child of a threaded process must not allocate memory before
    // execve.
    std::vector<char*> argp = pointers(argv), envpp = pointers(envp);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        execve(program.c_str(), argp.data(), envpp.data());
        // A failed execve thus reaches the parent as exit status 127, with started() still true.
        _exit(127);
    }
    // If the parent kept its write end, read would never report the end of output.
    close(fds[1]);
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

bool ChildProcess::readSome(int timeoutMs) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return true;  // nothing yet
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        close(out_);
        out_ = -1;
        return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ChildProcess::waitForOutput(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end || !readSome(50)) break;
    }
    return output_.find(text) != std::string::npos;
}

int ChildProcess::waitForExit(double seconds) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) return -1;  // the destructor kills it
        // Once the output is closed readSome returns at once, and the sleep keeps the loop from
        // spinning.
        if (!readSome(50)) usleep(20000);
    }
    pid_ = -1;
    while (readSome(0) && out_ >= 0) {
        pollfd p{out_, POLLIN, 0};
        // readSome also returns true when nothing is waiting, so this poll ends the loop if a
        // grandchild still holds the pipe open.
        if (poll(&p, 1, 0) <= 0) break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitForExit(5);
}
