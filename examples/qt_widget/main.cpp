// kestrix in a Qt 6 QOpenGLWidget: the overlay drawn in paintGL over the widget's picture.
//
//   example_qt_widget [--frames N] [--png FILE] [--hold]
//
// --png writes the last frame as QOpenGLWidget::grabFramebuffer reads it back; --hold keeps the
// window open afterwards until it is closed. QT_SCALE_FACTOR=2 draws at twice the pixels.
#include <kestrix.h>

#include <QApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kPort = 1;
constexpr uint32_t kPtsStep = 40;                  // ms a frame at 25 fps
constexpr uint32_t kFirstPts = 65536 - 4 * kPtsStep;  // a few frames show the PTS wrapping to 0

uint32_t ptsOf(int frame) { return (kFirstPts + static_cast<uint32_t>(frame) * kPtsStep) & 0xFFFF; }

// What an analyser would report for one frame: a red face, a green person (boxes only) and a
// yellow vehicle with its id. Analysis coordinates span 0..8192 on both axes.
void reportFrame(int frame) {
    RV_KX_OBJECT_FACE face{};
    face.nID = 1, face.dwColor = 0x0000FF, face.byShowMask = 0x2;
    face.nCenterX = 2048, face.nCenterY = 4096, face.nHalfWidth = 1024, face.nHalfHeight = 2048;
    RV_KX_OBJECT_BODY body{};
    body.nID = 2, body.dwColor = 0x00FF00, body.byShowMask = 0x2;
    body.nCenterX = 5632, body.nCenterY = 4096, body.nHalfWidth = 1024, body.nHalfHeight = 2048;
    RV_KX_OBJECT_TRAFFIC car{};
    car.nID = 3, car.dwColor = 0x00FFFF, car.byShowMask = 0x3;
    car.nCenterX = 4096, car.nCenterY = 1024, car.nHalfWidth = 512, car.nHalfHeight = 512;
    const auto f = static_cast<uint32_t>(frame);
    RV_KX_INTL_OBJECT records[3] = {{INTL_CLASS_FACE, 0, {}, 1, f, ptsOf(frame), &face, 0, {}},
                                    {INTL_CLASS_BODY, 0, {}, 2, f, ptsOf(frame), &body, 0, {}},
                                    {INTL_CLASS_TRAFFIC, 0, {}, 3, f, ptsOf(frame), &car, 0, {}}};
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, records, sizeof records, frame);
}

// Qt's default format is a compatibility context, where fixed function draws in the host's
// projection, and Qt's GL wrapper has no matrix calls: the library sets a projection of its own
// for each frame, over the whole drawing area, and puts Qt's back.
void askForOwnProjection() {
    KX_VIDEO_RECT whole = {sizeof whole, KX_VIDEO_OWN_PROJECTION, 0, 0, 0, 0};
    KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &whole, sizeof whole);
}

class OverlayWidget : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    OverlayWidget(int frames, QString png, bool hold) : frames_(frames), png_(png), hold_(hold) {
        setWindowTitle("kestrix Qt widget example");
        resize(640, 360);
        KX_Open(kPort);
        KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
        askForOwnProjection();
        KX_SetShapeLineType(kPort, KX_DATATYPE_INTL, 0);  // whole boxes, not corner marks
        analyser_ = std::thread([this] {
            // Reports each frame a little ahead of the picture.
            for (int frame = 0; frame < frames_ && !stop_; ++frame) {
                while (frame > drawn_ + 3 && !stop_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                reportFrame(frame);
                reported_ = frame + 1;
            }
        });
        // The next frame once this one is on screen.
        connect(this, &QOpenGLWidget::frameSwapped, this, &OverlayWidget::nextFrame);
    }
    ~OverlayWidget() override {
        stop_ = true;
        analyser_.join();
        KX_Close(kPort);
    }

protected:
    void initializeGL() override {
        initializeOpenGLFunctions();
        std::printf("kestrix Qt widget example: %s\n", glGetString(GL_VERSION));
    }
    // Qt binds the widget's framebuffer and sets the viewport: the library covers that viewport.
    void paintGL() override {
        glClearColor(0.15f, 0.15f, 0.15f, 1);  // the video would be drawn here
        glClear(GL_COLOR_BUFFER_BIT);
        // A frame is shown once its report is in, however slowly the analyser's thread runs.
        while (reported_ <= frame_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        KX_Draw_PTS(kPort, nullptr, 0, ptsOf(frame_), static_cast<uint32_t>(frame_));
        drawn_ = frame_ + 1;
    }

private:
    void nextFrame() {
        if (finished_) return;
        if (frame_ + 1 < frames_) {
            ++frame_;
            update();
            return;
        }
        finished_ = true;
        // grabFramebuffer paints the last frame again and reads the widget's framebuffer.
        if (!png_.isEmpty()) {
            if (!grabFramebuffer().save(png_)) return QApplication::exit(1);
            std::printf("wrote %s\n", qPrintable(png_));
            std::fflush(stdout);
        }
        if (!hold_) close();
    }

    const int frames_;
    const QString png_;
    const bool hold_;
    int frame_ = 0;  // the frame paintGL draws
    bool finished_ = false;
    std::atomic<int> drawn_{0};
    std::atomic<int> reported_{0};
    std::atomic<bool> stop_{false};
    std::thread analyser_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int frames = 100;
    QString png;
    bool hold = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--frames" && i + 1 < args.size()) frames = args[++i].toInt();
        else if (args[i] == "--png" && i + 1 < args.size()) png = args[++i];
        else if (args[i] == "--hold") hold = true;
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--png FILE] [--hold]\n", argv[0]);
            return 2;
        }
    }
    OverlayWidget widget(frames, png, hold);
    widget.show();
    return app.exec();
}
