/*
 * Makes a current GL context for the requested kind and passes draws and read-backs to it. The
 * constructor fills either glx_ or egl_ with framebuffer_, and later calls tell the two apart by
 * whether glx_ is null. A failed construction returns early with error_ set, so callers check
 * skipReason() and ok() before drawing.
 */
#include "backend_host.h"

#include "kestrix.h"

#include <cstdlib>

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::FixedFunction: return "FixedFunction";
    case Kind::Glsl150: return "Glsl150";
    case Kind::GlslEs300: return "GlslEs300";
    }
    return "?";
}

// GoogleTest finds this by argument-dependent lookup and prints the name instead of raw bytes.
void PrintTo(Kind kind, std::ostream* out) { *out << kindName(kind); }

BackendHost::BackendHost(Kind kind, int width, int height)
    : kind_(kind), width_(width), height_(height) {
    if (kind == Kind::GlslEs300) {
        egl_ = std::make_unique<EglEsHost>();
        if (!egl_->ok()) {
            skip(egl_->error());
            return;
        }
        framebuffer_ = std::make_unique<HostFramebuffer>(width, height);
        if (!framebuffer_->complete()) {
            error_ = "the host's framebuffer is not complete";
            return;
        }
    } else {
        // Without DISPLAY the test skips; a GLX failure with it set leaves skipReason_ empty, so
        // the test fails.
        if (std::getenv("DISPLAY") == nullptr) {
            skip("needs an X display");
            return;
        }
        glx_ = std::make_unique<GlxHost>(width, height,
                                         kind == Kind::FixedFunction ? HostProfile::Compatibility
                                                                     : HostProfile::Core33);
        if (!glx_->ok()) {
            error_ = glx_->error();
            return;
        }
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

BackendHost::~BackendHost() {
    // The framebuffer object goes while its context is still current.
    framebuffer_.reset();
    if (egl_) egl_->release();
    if (glx_) glx_->release();
}

// Sets error_ too, so ok() is false for a skipped host.
void BackendHost::skip(const std::string& why) {
    skipReason_ = why;
    error_ = why;
}

void* BackendHost::display() const { return glx_ ? glx_->display() : nullptr; }

unsigned long BackendHost::window() const { return glx_ ? glx_->window() : 0; }

int BackendHost::draw(int port, uint32_t pts, uint32_t frameNo) const {
    return KX_Draw_PTS(port, display(), window(), pts, frameNo);
}

Picture BackendHost::read() const { return readPicture(width_, height_, glx_ != nullptr); }
