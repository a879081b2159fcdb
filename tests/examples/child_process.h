#pragma once

// A program run as a child with an environment of its own, its output read while it runs.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Variables to set in the child, on top of the test's own; an empty value removes one.
using Environment = std::map<std::string, std::string>;

class ChildProcess {
public:
    // Starts program with these arguments; standard output and error both come to output().
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const Environment& env);
    ~ChildProcess();  // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads output until it holds `text` (true) or the child closes its output or time runs out.
    bool waitForOutput(const std::string& text, double seconds);
    // The exit status once the child has ended by itself within the time, else -1 (then killed).
    int waitForExit(double seconds);
    // Asks the child to end (SIGTERM) and waits for it, killing it after a few seconds.
    void stop();
    const std::string& output() const { return output_; }

private:
    bool readSome(int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};
