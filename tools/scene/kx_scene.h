#pragma once

// A scripted street scene and the analytics metadata an analyser would report for it, frame by
// frame. Everything is a pure function of the seed and the frame number, so any frame can be
// produced on its own, on any thread, and gives the same bytes on every run.

#include "kestrix.h"

#include <cstdint>
#include <vector>

namespace kxscene {

// Analysis-space box: centre and half extents in units of 0..8192, y downward.
struct Box {
    int cx, cy, hw, hh;
    int left() const { return cx - hw; }
    int right() const { return cx + hw; }
    int top() const { return cy - hh; }
    int bottom() const { return cy + hh; }
};

// Where the fixed parts of the street lie, in analysis units (y downward); the picture and the
// moving actors are laid out against these.
namespace layout {
constexpr int kFacadeTop = 420;
constexpr int kShopLeft = 4650, kShopRight = 7950, kShopTop = 620, kShopBottom = 2080;
constexpr int kShelfY[2] = {1300, 2010};
constexpr int kFarPavementTop = 3250;
constexpr int kRoadTop = 3700;
constexpr int kLaneMarkY = 4830;
constexpr int kRoadBottom = 6000;
constexpr int kSpace = KX_ANALYSIS_SPACE;
}  // namespace layout

enum class ActorKind {
    Face,     // a passer-by close to the camera: head and shoulders, the face is analysed
    Vehicle,  // car, van or bus on the road
    Body,     // a pedestrian on the far pavement, seen whole
    Goods,    // an item on the shop-window shelf
};

enum VehicleType { kCar = 1, kVan = 2, kBus = 3 };

struct Actor {
    ActorKind kind;
    int32_t id;      // tracker id, unique within its kind
    int64_t slot;    // spawn slot: the attributes of the actor are derived from it
    Box box;         // where it is, possibly partly outside the picture
    Box seen;        // the part inside the picture: what the analyser reports
    uint32_t paint;  // 0xRRGGBB: its colour in the picture (clothes, paintwork, packaging)
    int direction;   // +1 moving right, -1 moving left, 0 standing
    int age;         // frames since it appeared: drives the gait in the picture
    int variant;     // vehicle type, face identity (-1 unknown) or shelf place
    bool visible;    // enough of it is in the picture for the analyser to report it
};

// The metadata of one analysed frame, laid out as KX_InputCommonData takes it. The envelopes point
// into payload storage owned here: keep the object alive while the buffers are in use. Moving it
// keeps every pointer valid; copying is not allowed.
class FrameMetadata {
public:
    FrameMetadata() = default;
    FrameMetadata(FrameMetadata&&) = default;
    FrameMetadata& operator=(FrameMetadata&&) = default;
    FrameMetadata(const FrameMetadata&) = delete;
    FrameMetadata& operator=(const FrameMetadata&) = delete;

    uint32_t frameNo = 0;
    uint32_t pts = 0;  // the analyser's 16-bit stamp for this frame

    // KX_DATATYPE_INTL input: envelopes, faces first, goods last (never first, so that goods go
    // to per-object histories and are drawn next to everything else).
    const void* objectBuffer() const { return objects_.data(); }
    int objectBufferLength() const;
    const std::vector<RV_KX_INTL_OBJECT>& objects() const { return objects_; }

    // KX_DATATYPE_MOTION input: one grid.
    const void* motionBuffer() const { return motion_.data(); }
    int motionBufferLength() const;
    const std::vector<RV_KX_MOTION_FULL>& motion() const { return motion_; }

private:
    friend class MetadataBuilder;
    std::vector<RV_KX_INTL_OBJECT> objects_;
    std::vector<RV_KX_OBJECT_FACE> faces_;
    std::vector<RV_KX_OBJECT_TRAFFIC> vehicles_;
    std::vector<RV_KX_OBJECT_BODY> bodies_;
    std::vector<RV_KX_OBJECT_GOODS> goods_;
    std::vector<RV_KX_MOTION_FULL> motion_;
    std::vector<uint8_t> cells_;
};

class Scene {
public:
    static constexpr int kMotionRows = 18;
    static constexpr int kMotionCols = 22;

    // The stamps count ptsRate ticks per second, modulo 65536. Milliseconds suit the library's
    // tolerances (250 ticks for objects, 50 for motion) and wrap every 65.5 s; a 90 kHz clock
    // wraps every 0.73 s, well inside the library's window of 250 frames, so a history entry 91
    // frames old can lie within 250 ticks of the frame shown.
    explicit Scene(uint32_t seed, int fps = 25, uint32_t ptsRate = 1000);

    uint32_t seed() const { return seed_; }
    int fps() const { return fps_; }
    // Ticks per frame.
    uint32_t ptsStep() const { return ptsStep_; }
    // The 16-bit PTS of a frame as the player presents it.
    uint32_t displayPts(uint32_t frame) const;
    // The analyser's stamp: a few ticks after the presentation stamp, as independent clocks are,
    // but always nearer to its own frame than to any other (at most 20 and under half a step).
    uint32_t analysisPts(uint32_t frame) const;

    // Everything in the picture at a frame, ordered face, vehicle, body, goods.
    std::vector<Actor> actorsAt(uint32_t frame) const;
    // What the analyser reports for that frame: the visible actors and the motion grid.
    FrameMetadata analyse(uint32_t frame) const;

private:
    uint32_t seed_;
    int fps_;
    uint32_t ptsStep_;
    int minLag_, maxLag_;
};

}  // namespace kxscene
