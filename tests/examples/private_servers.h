#pragma once

// Display servers of a test's own, so that no other test's window lies over the one it grabs:
// an Xvfb and a headless Weston, each started by the test and stopped by its process id.

#include "child_process.h"

#include <memory>
#include <string>

class PrivateXServer {
public:
    PrivateXServer();  // starts Xvfb on a display number it picks itself
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"

private:
    pid_t pid_ = -1;
    std::string display_;
};

class HeadlessWeston {
public:
    // Starts weston's headless back end with its socket in runtimeDir (XDG_RUNTIME_DIR).
    explicit HeadlessWeston(const std::string& runtimeDir);
    ~HeadlessWeston();
    HeadlessWeston(const HeadlessWeston&) = delete;
    HeadlessWeston& operator=(const HeadlessWeston&) = delete;
    bool running() const { return running_; }
    const std::string& socket() const { return socket_; }  // WAYLAND_DISPLAY
    std::string output() const { return weston_ ? weston_->output() : std::string(); }

private:
    std::unique_ptr<ChildProcess> weston_;
    std::string socket_;
    bool running_ = false;
};

// The program's full path when it is on PATH, else empty.
std::string programOnPath(const std::string& name);
