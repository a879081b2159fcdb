#pragma once

// What a tile of the wall shows under its overlay, and the analyser that reports on it: the
// demo's street scene, or a video file played by libmpv with the scene as its analyser.

#include "host_options.h"

#include <cstdint>
#include <memory>
#include <string>

class TileSource {
public:
    virtual ~TileSource() = default;
    // With the tile's context current, before the first frame; false with the reason in `error`.
    virtual bool start(std::string& error) = 0;
    // With the tile's context current: the frame the next paint shows; `complete` waits for the
    // analyser's reports on it first (a saved picture).
    virtual void show(uint32_t frame, bool complete) = 0;
    // The picture into framebuffer `fbo` of this size, in the host projection already set.
    virtual void paint(int fbo, int width, int height) = 0;
    // The frame painted last is on screen.
    virtual void swapped() {}
    // The numbers the overlay of the frame painted is drawn with.
    virtual uint32_t pts() const = 0;
    virtual uint32_t frameNo() const = 0;
    // With the tile's context current: nothing of the source is used after.
    virtual void stop() = 0;
};

// The street scene of `options.seed`, reporting to `port`.
std::unique_ptr<TileSource> streetSource(const HostOptions& options, int port);
// The video, with the street scene of `options.seed` as its analyser, reporting to `port`.
std::unique_ptr<TileSource> videoSource(const HostOptions& options, const std::string& video,
                                        int port);
