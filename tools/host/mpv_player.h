#pragma once

// libmpv as the decoder and video renderer of the host: it draws each decoded frame into a
// framebuffer of the GL context current on the calling thread, and tells which frame that was.
// Frames are stepped one at a time, so every frame of the file is shown exactly once, in order,
// whatever the machine's speed.

#include "host_options.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class MpvPlayer {
public:
    MpvPlayer() = default;
    ~MpvPlayer();
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    // How mpv finds the GL functions of the host's context (GLX, EGL).
    using GlProcAddress = void* (*)(void* context, const char* name);

    // Needs the GL context current. Opens the file paused on its first frame. With `keepAspect`
    // the picture keeps its aspect ratio inside the framebuffer, with black bars; without, it
    // is stretched over all of it.
    bool open(const std::string& path, GlProcAddress glProcAddress, bool keepAspect = false);
    const std::string& error() const { return error_; }

    // The file's frame rate as the container gives it.
    double fps() const { return fps_; }
    // Presentation time in seconds of the first frame.
    double startTime() const { return startTime_; }

    // Advances to the next frame; false at the end of the file.
    bool step();
    // The frame on screen: its index in decode order from 0, as an analyser that counts the frames
    // it decodes numbers it (mpv's estimate from the time collides on some files), and its
    // presentation time in seconds.
    int64_t frameNumber() const { return frame_; }
    double presentationTime() const;
    // Frames in the file: mpv's estimate while playing (-1 without one), the exact count once
    // the end was reached.
    int64_t frameCount() const;
    bool reachedEnd() const { return ended_; }

    // Draws the current frame over the whole of framebuffer `fbo` of the given size; `flipY` turns
    // it upside down, as a window's framebuffer wants it.
    void render(int fbo, int width, int height, bool flipY);
    // Where the last render put the picture, from mpv's OSD margins; none without keepAspect.
    std::optional<PixelRect> pictureRect() const;
    // To be called right after the buffers were swapped.
    void reportSwap();

private:
    static void onRenderUpdate(void* self);
    bool waitForNewFrame();
    bool nextFrameIsRepeat();
    void skipFrame();
    bool failed(const std::string& what);
    double doubleProperty(const char* name, double fallback) const;
    bool flagProperty(const char* name) const;

    mpv_handle* mpv_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::mutex mutex_;
    std::condition_variable updated_;
    bool updatePending_ = false;
    bool keepAspect_ = false;
    double fps_ = 0;
    double startTime_ = 0;
    int64_t frame_ = 0;
    bool ended_ = false;
    std::string error_;
};
