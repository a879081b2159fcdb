#include "camera_tile.h"

#include <QMouseEvent>

#include <cstdio>

#include "stats_line.h"

#include "kestrix.h"

#include <GL/gl.h>

namespace {

// Each tile's stats line is drawn by a port of its own, this far above the tile's port.
constexpr int kStatsPortOffset = 100;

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

CameraTile::CameraTile(int port, const HostOptions& o, const std::string& video, QWidget* parent)
    : QOpenGLWidget(parent),
      port_(port),
      options_(o),
      street_(video.empty()),
      session_(port),
      source_(video.empty() ? streetSource(o, port) : videoSource(o, video, port)) {
    setFixedSize(o.width, o.height);
    if (!session_.open()) return;
    configurePort(port, o);
    if (o.stats) stats_ = std::make_unique<StatsLine>(port, port + kStatsPortOffset);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] { source_->swapped(); });
}

CameraTile::~CameraTile() {
    // The source's GL objects (mpv's render context) go with the tile's context current.
    makeCurrent();
    source_->stop();
    source_.reset();
    doneCurrent();
}

void CameraTile::initializeGL() {
    if (!session_.open()) return;
    started_ = source_->start(error_);
}

void CameraTile::showFrame(uint32_t frame, bool complete) {
    if (!started_) return;
    frame_ = frame;
    makeCurrent();
    source_->show(frame, complete);
    doneCurrent();
    update();
}

// Qt has bound the tile's framebuffer and set its viewport: the overlay covers that viewport.
void CameraTile::paintGL() {
    if (!started_) return;
    const int width = static_cast<int>(this->width() * devicePixelRatio());
    const int height = static_cast<int>(this->height() * devicePixelRatio());
    setPixelProjection(width, height);
    source_->paint(static_cast<int>(defaultFramebufferObject()), width, height);
    // The street is painted in the picture's rectangle; a clip fills the tile.
    const std::optional<PixelRect> picture =
        street_ ? pictureRect(options_, width, height) : std::nullopt;
    if (options_.sendVideoRect) videoRect_.follow(port_, picture);
    KX_Draw_PTS(port_, nullptr, 0, source_->pts(), source_->frameNo());
    if (stats_) stats_->draw(nullptr, 0, width, height, source_->pts(), source_->frameNo());
    painted_ = frame_;
}

void CameraTile::mousePressEvent(QMouseEvent* event) {
    // The hit test takes the drawing area's pixels, which are device pixels here.
    const qreal scale = devicePixelRatio();
    KX_HIT_TEST hit = {};
    hit.size = sizeof hit;
    hit.x = static_cast<int32_t>(event->position().x() * scale);
    hit.y = static_cast<int32_t>(event->position().y() * scale);
    if (KX_Ioctl(port_, KX_IOCTL_HIT_TEST, &hit, sizeof hit) != 0) return;
    if (hit.found)
        std::printf("kxwall: tile %d: object %d (class %u) at %d,%d\n", port_, hit.objectId,
                    hit.classId, hit.x, hit.y);
    else
        std::printf("kxwall: tile %d: nothing at %d,%d\n", port_, hit.x, hit.y);
    std::fflush(stdout);
}
