#pragma once

// One camera of the wall: a QOpenGLWidget with its own port, its own street scene (its own seed)
// and its own analyser thread; the wall tells it which frame to show.

#include "demo_options.h"
#include "host_session.h"
#include "metadata_feed.h"
#include "street_painter.h"

#include <QOpenGLWidget>

#include <cstdint>

class CameraTile : public QOpenGLWidget {
public:
    CameraTile(int port, uint32_t seed, const DemoOptions& options, QWidget* parent);
    ~CameraTile() override;

    bool ready() const { return session_.open(); }
    // Shows this frame next; `complete` waits for its analyser's reports first (a saved picture).
    void showFrame(uint32_t frame, bool complete);
    // Whether the frame asked for last has been painted.
    bool painted() const { return painted_ == frame_; }

protected:
    void paintGL() override;

private:
    const int port_;
    PortSession session_;
    const kxscene::Scene scene_;
    const StreetPainter painter_;
    const uint32_t lead_;
    MetadataFeed feed_;
    uint32_t frame_ = 0;
    int64_t painted_ = -1;
};
