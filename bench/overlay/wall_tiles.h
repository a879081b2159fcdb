#pragma once

// A camera wall: the heavy 1920 x 1080 picture cut into 4 x 4 tiles of 480 x 270, each tile its
// own window, context and port with the sixteenth of the scene that lies in it (the objects whose
// centre is in the tile, and the tile's block of the motion grid), mapped onto its own analysis
// space. Every round draws all sixteen once, split in turn among the render threads (one thread
// draws all sixteen, four draw four each), each tile flushed, and ends with glFinish in every
// context. A floor round draws each tile's own draw list instead (draw_list_floor.h), in the same
// windows and contexts: the wall's GL and window-system work without the library.

#include "heavy_scene.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int kWallSide = 4;
constexpr int kWallTileWidth = 480, kWallTileHeight = 270;

// The part of the scene in tile (row, col) of the side x side cut, as that tile's camera reports it.
std::unique_ptr<HeavyScene> tileOfScene(const HeavyScene& scene, int row, int col, int side);

class WallTiles {
public:
    enum class Work { Port, Floor };

    // Ports firstPort .. firstPort + 15.
    WallTiles(const HeavyScene& scene, int threads, int firstPort);
    ~WallTiles();
    WallTiles(const WallTiles&) = delete;
    WallTiles& operator=(const WallTiles&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void drawRound(Work work = Work::Port);

private:
    struct Tile;
    void run(int thread);

    const int threadCount_;
    const int firstPort_;
    std::vector<std::unique_ptr<HeavyScene>> scenes_;
    std::vector<std::unique_ptr<Tile>> tiles_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    int ready_ = 0;
    int finished_ = 0;
    long round_ = 0;
    Work work_ = Work::Port;
    bool stop_ = false;
    std::string error_;
};
