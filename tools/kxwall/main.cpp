// kxwall: a camera wall as the library's host. N x N tiles, each a QOpenGLWidget with its own
// OpenGL context and its own port, each playing the demo's street scene with a seed of its own
// and an analyser thread of its own; every frame the wall steps all tiles together.
#include "camera_tile.h"
#include "host_options.h"
#include "host_session.h"
#include "virtual_display.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxTiles = 5;  // a side: 25 ports and contexts at most

struct WallOptions {
    HostOptions tile;
    int tiles = 3;
    std::string video;  // empty: the street scene in every tile
};

// --tiles and --video are the wall's own; the rest is the demo's command line, sizes and all of
// one tile.
void addWallOptions(OptionTable& table, WallOptions& o) {
    o.tile.width = 480;
    o.tile.height = 270;
    o.tile.frames = 250;
    addHostOptions(table, o.tile);
    addPlayerDefaults(table, o.tile);
    addStreetPictureOptions(table, o.tile);
    table.group("Wall options");
    table.number("--tiles", "N", 1, kMaxTiles, o.tiles, "tiles on a side (default 3, up to 5)");
    table.path("--video", "FILE", o.video,
               "play FILE through libmpv in every tile, the scene of its seed as its analyser");
    table.describe("--width", "one tile's width in pixels (default 480)");
    table.describe("--height", "one tile's height in pixels (default 270)");
    table.describe("--frames", "frames to play (default 250)");
    table.describe("--png", "write the whole wall to FILE");
}

const char* const kWallAbout =
    "A camera wall of N x N tiles, each a QOpenGLWidget with its own port and context playing\n"
    "the street scene with seed --seed + its index. The demo's options apply to every tile\n"
    "(--png-every is the demo's alone).";

// Steps every tile to the next frame once all have painted the one before.
class Wall : public QWidget {
public:
    explicit Wall(const WallOptions& o) : o_(o) {
        setWindowTitle("kxwall");
        setStyleSheet("background: black");
        auto* grid = new QGridLayout(this);
        grid->setSpacing(2);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < o.tiles * o.tiles; ++i) {
            HostOptions own = o.tile;
            own.seed += static_cast<uint32_t>(i);
            auto* tile = new CameraTile(i + 1, own, o.video, this);
            grid->addWidget(tile, i / o.tiles, i % o.tiles);
            tiles_.push_back(tile);
        }
        connect(&ticks_, &QTimer::timeout, this, &Wall::tick);
        ticks_.start(o.tile.fast ? 0 : 1000 / o.tile.fps);
        begin_ = std::chrono::steady_clock::now();
    }
    bool portsOpen() const {
        for (const CameraTile* t : tiles_)
            if (!t->portOpen()) return false;
        return true;
    }
    int status() const { return status_; }

private:
    void tick() {
        for (const CameraTile* t : tiles_)
            if (!t->error().empty()) return fail(t->error());
        for (const CameraTile* t : tiles_)
            if (!t->painted()) return;
        if (frame_ + 1 < static_cast<uint32_t>(o_.tile.frames)) {
            ++frame_;
            const bool complete = frame_ + 1 == static_cast<uint32_t>(o_.tile.frames) &&
                                  !o_.tile.pngFile.empty();
            for (CameraTile* t : tiles_) t->showFrame(frame_, complete);
            return;
        }
        ticks_.stop();
        // grab() paints every tile again into one picture of the whole wall.
        const std::string& png = o_.tile.pngFile;
        if (!png.empty() && !grab().toImage().save(QString::fromStdString(png))) {
            std::fprintf(stderr, "kxwall: cannot write %s\n", png.c_str());
            status_ = 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
        std::printf("kxwall: %u frames of %d x %d tiles of %dx%d in %.1f s\n", frame_ + 1, o_.tiles,
                    o_.tiles, o_.tile.width, o_.tile.height, seconds);
        close();
    }

    void fail(const std::string& message) {
        ticks_.stop();
        std::fprintf(stderr, "kxwall: %s\n", message.c_str());
        status_ = 1;
        close();
    }

    const WallOptions& o_;
    std::vector<CameraTile*> tiles_;
    QTimer ticks_;
    uint32_t frame_ = 0;
    int status_ = 0;
    std::chrono::steady_clock::time_point begin_;
};

}  // namespace

int main(int argc, char** argv) {
    WallOptions options;
    OptionTable table(argv[0], kWallAbout, "");
    addWallOptions(table, options);
    return runCommandLine("kxwall", table, argc, argv, [&] {
        const int side = options.tiles;
        std::string error;
        if (!ensureDisplay("kxwall", side * (options.tile.width + 2),
                           side * (options.tile.height + 2), DisplayUser::Toolkit, error)) {
            std::fprintf(stderr, "kxwall: %s\n", error.c_str());
            return 1;
        }
        QApplication app(argc, argv);
        startLibrary(options.tile);
        Wall wall(options);
        if (!wall.portsOpen()) {
            std::fprintf(stderr, "kxwall: a port could not be opened\n");
            return 1;
        }
        wall.show();
        const int status = app.exec();
        return status != 0 ? status : wall.status();
    });
}
