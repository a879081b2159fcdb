#pragma once

// A current host for each of the library's three backends: a GLX window of the compatibility
// profile (fixed function) or of the 3.3 core profile (GLSL 1.50), and OpenGL ES 3 on
// surfaceless EGL drawing into a framebuffer object of its own (GLSL ES 3.00).
#include "host_contexts.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

enum class Kind { FixedFunction, Glsl150, GlslEs300 };

// "FixedFunction", "Glsl150" or "GlslEs300", which the tests also take as parameter names.
const char* kindName(Kind kind);
void PrintTo(Kind kind, std::ostream* out);

class BackendHost {
public:
    // Current once made, cleared to black, its viewport (and fixed function's projection) over
    // the whole picture.
    BackendHost(Kind kind, int width, int height);
    ~BackendHost();
    BackendHost(const BackendHost&) = delete;
    BackendHost& operator=(const BackendHost&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Set when this machine has no such host at all (no X display, no surfaceless EGL): a test
    // skips rather than fails.
    const std::string& skipReason() const { return skipReason_; }
    Kind kind() const { return kind_; }
    // The X display and window of a GLX host; null and 0 for the EGL host, as a host without a
    // window passes them.
    void* display() const;
    unsigned long window() const;
    // KX_Draw_PTS of the port into this host.
    int draw(int port, uint32_t pts, uint32_t frameNo) const;
    // The host's picture: the window's back buffer, or the framebuffer object of the EGL host.
    Picture read() const;

private:
    void skip(const std::string& why);

    Kind kind_;
    int width_, height_;
    std::string error_;
    std::string skipReason_;
    std::unique_ptr<GlxHost> glx_;
    std::unique_ptr<EglEsHost> egl_;
    std::unique_ptr<HostFramebuffer> framebuffer_;
};
