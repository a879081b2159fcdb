#pragma once

// The heavy frame of the overlay benchmark, built from the demo's street scene: 32 faces with
// every label, the name band and the temperature, 32 vehicles, 16 bodies, and a 44 x 36 motion
// grid with a quarter of its cells moving. A multiple repeats every object that many times, each
// copy a few pixels off the original, so that every copy costs what the original does; the motion
// grid stays one grid.

#include "kestrix.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int kHeavyFaces = 32;
constexpr int kHeavyVehicles = 32;
constexpr int kHeavyBodies = 16;
constexpr int kHeavyMotionCols = 44;
constexpr int kHeavyMotionRows = 36;

// What the analyser reports for one frame, laid out as KX_InputCommonData takes it. The envelopes
// point into the payload vectors, so the object is neither copied nor moved.
struct HeavyScene {
    HeavyScene() = default;
    HeavyScene(const HeavyScene&) = delete;
    HeavyScene& operator=(const HeavyScene&) = delete;

    uint32_t frameNo = 0;
    uint32_t pts = 0;
    std::vector<RV_KX_INTL_OBJECT> objects;  // faces, vehicles, bodies
    std::vector<RV_KX_OBJECT_FACE> faces;
    std::vector<RV_KX_OBJECT_TRAFFIC> vehicles;
    std::vector<RV_KX_OBJECT_BODY> bodies;
    RV_KX_MOTION_FULL motion = {};
    std::vector<uint8_t> cells;

    int objectBufferLength() const {
        return static_cast<int>(objects.size() * sizeof(RV_KX_INTL_OBJECT));
    }
};

// Fewer objects only if the street scene never shows that many.
std::unique_ptr<HeavyScene> makeHeavyScene(int multiple);

// Face payloads of the street scene with every label, the name band and the temperature on: the
// recognised passers-by, in the order they first appear.
std::vector<RV_KX_OBJECT_FACE> streetFaces(size_t count);
