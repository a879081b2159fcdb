#include "wall_tiles.h"

#include "draw_list_floor.h"
#include "list_only_drawer.h"
#include "overlay_port.h"

#include "support/gl_window.h"

#include <algorithm>

namespace {

// Windows and contexts are made and torn down one at a time; only the drawing runs at once.
std::mutex& setUpLock() {
    static std::mutex lock;
    return lock;
}

// Takes a long so that the scaling is done before the narrowing: a half width of 3000 times 4 is
// 12000, which becomes the far end of the space instead of overflowing.
int16_t clampToSpace(long value) {
    return static_cast<int16_t>(std::clamp<long>(value, 0, KX_ANALYSIS_SPACE));
}

// The payload's box in the tile's own analysis space, if its centre lies in the tile.
template <typename Payload>
bool moveIntoTile(Payload& p, int row, int col, int side) {
    // With a space of 8192 and side 4 the span is 2048: a centre at x 5000 is in column 2, and
    // becomes (5000 - 4096) * 4 = 3616. The payload is changed only once it is known to match.
    const int span = KX_ANALYSIS_SPACE / side;
    if (p.nCenterX / span != col || p.nCenterY / span != row) return false;
    p.nCenterX = clampToSpace(long{p.nCenterX - col * span} * side);
    p.nCenterY = clampToSpace(long{p.nCenterY - row * span} * side);
    p.nHalfWidth = clampToSpace(long{p.nHalfWidth} * side);
    p.nHalfHeight = clampToSpace(long{p.nHalfHeight} * side);
    return true;
}

template <typename Payload>
std::vector<Payload> inTile(const std::vector<Payload>& all, int row, int col, int side) {
    std::vector<Payload> kept;
    // By value on purpose: the copy is rescaled, and the scene stays as it was for the other
    // tiles.
    for (Payload p : all)
        if (moveIntoTile(p, row, col, side)) kept.push_back(p);
    return kept;
}

// The envelope only points at the payload, so the payload must stay in place for as long as the
// envelope is used.
RV_KX_INTL_OBJECT envelopeFor(const HeavyScene& s, uint8_t classId, int32_t id, void* payload) {
    RV_KX_INTL_OBJECT e = {};
    e.byClassID = classId;
    e.nObjectID = id;
    e.nFrameNo = s.frameNo;
    e.nPTS = s.pts;
    e.pObject = payload;
    return e;
}

}  // namespace

std::unique_ptr<HeavyScene> tileOfScene(const HeavyScene& scene, int row, int col, int side) {
    auto tile = std::make_unique<HeavyScene>();
    tile->frameNo = scene.frameNo;
    tile->pts = scene.pts;
    tile->faces = inTile(scene.faces, row, col, side);
    tile->vehicles = inTile(scene.vehicles, row, col, side);
    tile->bodies = inTile(scene.bodies, row, col, side);
    int32_t id = 1;
    // The envelopes point into the tile's own vectors, so these must be filled before this step
    // and must not grow after it. The ids run on from 1 through all three kinds.
    for (auto& f : tile->faces) tile->objects.push_back(envelopeFor(*tile, INTL_CLASS_FACE, id++, &f));
    for (auto& v : tile->vehicles)
        tile->objects.push_back(envelopeFor(*tile, INTL_CLASS_TRAFFIC, id++, &v));
    for (auto& b : tile->bodies) tile->objects.push_back(envelopeFor(*tile, INTL_CLASS_BODY, id++, &b));

    // The tile's block of the grid: rows and columns split as evenly as they go.
    const int rows = scene.motion.nRows, cols = scene.motion.nCols;
    // 18 rows over 4 tiles split at 0, 4, 9, 13 and 18; one tile's bottom is the next one's top,
    // so no row is lost or doubled.
    const int top = rows * row / side, bottom = rows * (row + 1) / side;
    const int left = cols * col / side, right = cols * (col + 1) / side;
    for (int r = top; r < bottom; ++r)
        tile->cells.insert(tile->cells.end(), scene.cells.begin() + r * cols + left,
                           scene.cells.begin() + r * cols + right);
    tile->motion = scene.motion;
    tile->motion.nRows = bottom - top;
    tile->motion.nCols = right - left;
    // Set last, because inserting cells can move the vector's storage.
    tile->motion.pCells = tile->cells.data();
    return tile;
}

struct WallTiles::Tile {
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<OverlayPort> port;
    std::unique_ptr<DrawListFloor> floor;

    // The tile's draw list, recorded once through the port with its context current.
    std::string recordFloor() {
        floor = std::make_unique<DrawListFloor>(recordDrawList(*port, *window));
        return floor->ok() ? std::string() : "a tile's draw-list floor: " + floor->error();
    }
};

WallTiles::WallTiles(const HeavyScene& scene, int threads, int firstPort)
    : threadCount_(threads), firstPort_(firstPort) {
    for (int i = 0; i < kWallSide * kWallSide; ++i) {
        scenes_.push_back(tileOfScene(scene, i / kWallSide, i % kWallSide, kWallSide));
        tiles_.push_back(std::make_unique<Tile>());
    }
    for (int t = 0; t < threads; ++t) threads_.emplace_back(&WallTiles::run, this, t);
    std::unique_lock<std::mutex> lock(mutex_);
    // Without this wait a caller could read error_ while a thread is still writing it.
    done_.wait(lock, [&] { return ready_ == threads; });
}

WallTiles::~WallTiles() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that a thread about to sleep cannot miss the wake-up.
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WallTiles::drawRound(Work work) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_ = 0;
    work_ = work;
    ++round_;
    wake_.notify_all();
    done_.wait(lock, [&] { return finished_ == static_cast<int>(threads_.size()); });
}

// Thread t owns tiles t, t + threads, ...: it makes their windows and contexts and draws them.
void WallTiles::run(int t) {
    std::vector<Tile*> mine;
    std::string error;
    {
        std::lock_guard<std::mutex> setUp(setUpLock());
        for (size_t i = static_cast<size_t>(t); i < tiles_.size(); i += static_cast<size_t>(threadCount_)) {
            Tile& tile = *tiles_[i];
            tile.window = std::make_unique<GlWindow>(kWallTileWidth, kWallTileHeight);
            tile.port = std::make_unique<OverlayPort>(firstPort_ + static_cast<int>(i), *scenes_[i]);
            if (!tile.window->ok()) error = tile.window->error();
            else if (!tile.port->ok()) error = "KX_Open refused a tile's port";
            else if (std::string floor = tile.recordFloor(); !floor.empty()) error = floor;
            tile.window->release();
            mine.push_back(&tile);
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error.empty()) error_ = error;
        ++ready_;
    }
    done_.notify_all();
    long drawn = 0;
    for (;;) {
        Work work = Work::Port;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || round_ != drawn; });
            if (stop_) break;
            drawn = round_;
            work = work_;
        }
        // As a toolkit hands each tile's frame on (a flush), and the round is over when every
        // context has finished; a glFinish per tile would leave llvmpipe's rasterisers idle
        // while the next tile is recorded.
        for (Tile* tile : mine) {
            if (!error.empty()) break;
            tile->window->makeCurrent();
            if (work == Work::Floor)
                tile->floor->draw();
            else
                tile->port->draw(*tile->window);
            glFlush();
        }
        for (Tile* tile : mine) {
            if (!error.empty()) break;
            tile->window->makeCurrent();
            glFinish();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++finished_;
        }
        done_.notify_all();
    }
    std::lock_guard<std::mutex> tearDown(setUpLock());
    for (Tile* tile : mine) {
        if (tile->floor) {  // its texture goes in its own context
            tile->window->makeCurrent();
            tile->floor.reset();
            tile->window->release();
        }
        tile->port.reset();
        tile->window.reset();
    }
}
