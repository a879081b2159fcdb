#include "camera_tile.h"

#include "kestrix.h"

#include <GL/gl.h>

namespace {

// Qt's default format is a compatibility context, where the street and the overlay draw in the
// host's projection, and Qt's GL wrapper has no matrix calls: libGL's own set one unit per pixel.
void setPixelProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

CameraTile::CameraTile(int port, uint32_t seed, const DemoOptions& o, QWidget* parent)
    : QOpenGLWidget(parent),
      port_(port),
      session_(port),
      scene_(seed, o.fps, o.ptsRate),
      painter_(scene_),
      lead_(static_cast<uint32_t>(analysisLead(o))),
      feed_(scene_, port, static_cast<uint32_t>(o.frames - 1) + lead_, lead_,
            static_cast<uint32_t>(o.analysisEvery)) {
    setFixedSize(o.width, o.height);
    if (!session_.open()) return;
    configurePort(port, o);
    if (o.labelStyle) setLabelStyle(port, *o.labelStyle);
    feed_.show(0);
    feed_.start();
}

CameraTile::~CameraTile() { feed_.stop(); }

void CameraTile::showFrame(uint32_t frame, bool complete) {
    frame_ = frame;
    feed_.show(frame);
    if (complete) feed_.waitDelivered(frame + lead_);
    update();
}

// Qt has bound the tile's framebuffer and set its viewport: the overlay covers that viewport.
void CameraTile::paintGL() {
    const int width = static_cast<int>(this->width() * devicePixelRatio());
    const int height = static_cast<int>(this->height() * devicePixelRatio());
    setPixelProjection(width, height);
    painter_.paint(frame_, width, height);
    KX_Draw_PTS(port_, nullptr, 0, scene_.displayPts(frame_), frame_);
    painted_ = frame_;
}
