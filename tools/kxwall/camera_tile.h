#pragma once

// One camera of the wall: a QOpenGLWidget with its own context, its own port and its own source
// (the street scene with its own seed, or a video file), whose analyser runs on a thread of its
// own; the wall tells it which frame to show.

#include "host_options.h"
#include "host_session.h"
#include "tile_source.h"

#include <QOpenGLWidget>

#include <cstdint>
#include <memory>
#include <string>

class StatsLine;  // its header brings Xlib's macros, which Qt's headers must not meet

class CameraTile : public QOpenGLWidget {
public:
    // An empty `video` plays the street scene.
    CameraTile(int port, const HostOptions& options, const std::string& video, QWidget* parent);
    ~CameraTile() override;

    bool portOpen() const { return session_.open(); }
    // Set when the tile's context or source could not be made; the wall then ends.
    const std::string& error() const { return error_; }
    // Shows this frame next; `complete` waits for its analyser's reports first (a saved picture).
    void showFrame(uint32_t frame, bool complete);
    // Whether the frame asked for last has been painted.
    bool painted() const { return started_ && painted_ == frame_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    // A click names the object under it, from the tile's last draw.
    void mousePressEvent(QMouseEvent* event) override;

private:
    const int port_;
    const HostOptions options_;
    const bool street_;  // the street scene, not a clip
    VideoRectSender videoRect_;
    PortSession session_;
    std::unique_ptr<TileSource> source_;
    std::unique_ptr<StatsLine> stats_;  // --stats: the tile's port's last draw, at its top left
    bool started_ = false;
    std::string error_;
    uint32_t frame_ = 0;
    int64_t painted_ = -1;
};
