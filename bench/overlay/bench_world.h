#pragma once

#include "cairo_peer.h"
#include "draw_list_floor.h"
#include "frame_record.h"
#include "gl_floor.h"
#include "heavy_scene.h"
#include "input_load.h"
#include "overlay_port.h"

#include "support/gl_window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

// Everything the benchmarks share, made once on the main thread, whose GL context it keeps
// current: the window, the heavy scenes and their ports, the floors and the peer of the 1× frame.
class BenchWorld {
public:
    BenchWorld();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    GlWindow& window() { return window_; }
    const HeavyScene& scene(int multiple);
    const OverlayPort& port(int multiple);
    const FrameRecord& record() const { return record_; }
    const GlFloor& floor() const { return *floor_; }
    // The 1× frame's draw list as the drawer hands it to the backend, and the floor drawn from it.
    const CKXDrawList& drawList() const { return drawList_; }
    const DrawListFloor& listFloor() const { return *listFloor_; }
    const CairoPeer& peer() const { return *peer_; }
    // What was checked while setting up, for the notes under the table.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    void check(bool condition, const std::string& error);
    void noteFrame();
    void noteListFloor();

    GlWindow window_;
    std::map<int, std::unique_ptr<HeavyScene>> scenes_;
    std::map<int, std::unique_ptr<OverlayPort>> ports_;
    FrameRecord record_;
    std::unique_ptr<GlFloor> floor_;
    CKXDrawList drawList_;
    std::unique_ptr<DrawListFloor> listFloor_;
    std::unique_ptr<CairoPeer> peer_;
    std::vector<std::string> notes_;
    std::string error_;
};

BenchWorld& benchWorld();

// A port and an allocate-and-copy floor, each fed by its own load of `perCall` records per call.
struct InputRig {
    explicit InputRig(int perCall, int port);
    FaceInputLoad portLoad, floorLoad;
    InputPort port;
    CopyFloor floor;
};

InputRig& inputRig(int multiple);
