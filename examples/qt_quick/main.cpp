// kestrix in a Qt 6 Quick window on the OpenGL RHI: the overlay is drawn at the start of the
// window's render pass, between beginExternalCommands and endExternalCommands, so Qt's own scene
// renders under it (the clear) and over it (the caption bar).
//
//   example_qt_quick [--frames N] [--png FILE] [--hold]
//
// --png writes the last frame as QQuickWindow::grabWindow reads it back; --hold keeps the window
// open afterwards until it is closed. QT_SCALE_FACTOR=2 draws at twice the pixels.
#include <kestrix.h>

#include <GL/gl.h>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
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

// Qt Quick's OpenGL context is a compatibility one, where fixed function draws in the host's
// projection, and the RHI has no matrix calls: the library sets a projection of its own for each
// frame, over the whole drawing area, and puts the RHI's back.
void askForOwnProjection() {
    KX_VIDEO_RECT whole = {sizeof whole, KX_VIDEO_OWN_PROJECTION, 0, 0, 0, 0};
    KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &whole, sizeof whole);
}

// The window's clear colour is the video here; the caption bar is Qt's scene over the overlay.
const char* kScene = R"(
import QtQuick
import QtQuick.Window
Window {
    width: 640; height: 360; visible: true; color: "#262626"
    title: "kestrix Qt Quick example"
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 24; color: "#c0000000"
        Text { anchors.centerIn: parent; color: "white"; text: "Qt Quick over the overlay" }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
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

    KX_Open(kPort);
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    askForOwnProjection();
    KX_SetShapeLineType(kPort, KX_DATATYPE_INTL, 0);  // whole boxes, not corner marks
    std::atomic<int> frame{0};  // the frame the next render draws
    std::atomic<int> drawn{0};
    std::atomic<int> reported{0};
    std::atomic<bool> stop{false};
    std::thread analyser([&] {
        // Reports each frame a little ahead of the picture.
        for (int f = 0; f < frames && !stop; ++f) {
            while (f > drawn + 3 && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            reportFrame(f);
            reported = f + 1;
        }
    });

    QQmlApplicationEngine engine;
    engine.loadData(kScene);
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window == nullptr) return 1;

    // On Qt's render thread, with the window's context current and its framebuffer bound.
    QObject::connect(
        window, &QQuickWindow::beforeRenderPassRecording, window,
        [&] {
            const int width = static_cast<int>(window->width() * window->effectiveDevicePixelRatio());
            const int height = static_cast<int>(window->height() * window->effectiveDevicePixelRatio());
            window->beginExternalCommands();
            glViewport(0, 0, width, height);
            // A frame is shown once its report is in, however slowly the analyser's thread runs.
            while (reported <= frame && !stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            KX_Draw_PTS(kPort, nullptr, 0, ptsOf(frame), static_cast<uint32_t>(frame.load()));
            window->endExternalCommands();
            drawn = frame + 1;
        },
        Qt::DirectConnection);

    // On the GUI thread, once a frame is on screen: the next one, or the read-back and the end.
    bool finished = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (finished) return;
        if (frame + 1 < frames) {
            ++frame;
            window->update();
            return;
        }
        finished = true;
        // grabWindow renders the last frame again and reads the window's framebuffer.
        if (!png.isEmpty()) {
            if (!window->grabWindow().save(png)) return QGuiApplication::exit(1);
            std::printf("wrote %s\n", qPrintable(png));
            std::fflush(stdout);
        }
        if (!hold) window->close();
    });

    const int status = app.exec();
    stop = true;
    analyser.join();
    KX_Close(kPort);
    return status;
}
