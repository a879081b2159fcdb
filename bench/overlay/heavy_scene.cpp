/*
 * Builds the benchmark's input from the demo's street scene, with constant seeds so that runs
 * compare the same frame. harvestStreet walks through the scene and copies out one payload per
 * distinct object. makeHeavyScene lays these out on a grid once per copy, wraps each in an
 * envelope and adds the motion grid; streetFaces returns harvested faces where the scene had them,
 * with their labels switched on.
 */
#include "heavy_scene.h"

#include "kx_scene.h"
#include "scene_random.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

constexpr uint32_t kSeed = 109;
// Stamped on every envelope and on the motion grid alike, so that they all belong to one frame.
constexpr uint32_t kFrameNo = 1000;
constexpr uint32_t kPts = 5000;
// The scene is looked at every few frames: a passer-by stays in the picture far longer.
constexpr uint32_t kFrameStride = 10;
// Bounds the search: at a stride of 10, at most 20000 frames are analysed.
constexpr uint32_t kLastFrame = 200000;

struct StreetPayloads {
    std::vector<RV_KX_OBJECT_FACE> faces;
    std::vector<RV_KX_OBJECT_TRAFFIC> vehicles;
    std::vector<RV_KX_OBJECT_BODY> bodies;

    // A count of 0 is met at once, so streetFaces does not search on for vehicles or bodies.
    bool complete(size_t faceCount, size_t vehicleCount, size_t bodyCount) const {
        return faces.size() >= faceCount && vehicles.size() >= vehicleCount &&
               bodies.size() >= bodyCount;
    }
};

template <typename Payload>
const Payload& payloadOf(const RV_KX_INTL_OBJECT& envelope) {
    // Unchecked: the caller must name the payload type that belongs to the envelope's byClassID.
    return *static_cast<const Payload*>(envelope.pObject);
}

// Every object the scene reports, once each, until there are enough of every class. Only faces
// with a name are taken: the name band is part of the heavy frame.
StreetPayloads harvestStreet(size_t faceCount, size_t vehicleCount, size_t bodyCount) {
    const kxscene::Scene scene(kSeed);
    StreetPayloads out;
    std::set<std::pair<int, int32_t>> seen;
    for (uint32_t frame = 0; frame < kLastFrame; frame += kFrameStride) {
        if (out.complete(faceCount, vehicleCount, bodyCount)) break;
        const kxscene::FrameMetadata metadata = scene.analyse(frame);
        for (const RV_KX_INTL_OBJECT& e : metadata.objects()) {
            // The class is part of the key, so equal IDs in two classes stay apart. An object is
            // judged at its first sighting only: a face that has no name then is not looked at
            // again.
            if (!seen.insert({e.byClassID, e.nObjectID}).second) continue;
            switch (e.byClassID) {
                case INTL_CLASS_FACE:
                    // Copied by value, since the metadata ends with this pass of the loop. The
                    // size test keeps a class from growing past its count while others are still
                    // short.
                    if (out.faces.size() < faceCount && payloadOf<RV_KX_OBJECT_FACE>(e).szName[0])
                        out.faces.push_back(payloadOf<RV_KX_OBJECT_FACE>(e));
                    break;
                case INTL_CLASS_TRAFFIC:
                    if (out.vehicles.size() < vehicleCount)
                        out.vehicles.push_back(payloadOf<RV_KX_OBJECT_TRAFFIC>(e));
                    break;
                case INTL_CLASS_BODY:
                    if (out.bodies.size() < bodyCount)
                        out.bodies.push_back(payloadOf<RV_KX_OBJECT_BODY>(e));
                    break;
                default: break;
            }
        }
    }
    return out;
}

void showEverything(RV_KX_OBJECT_FACE& face) {
    face.byShowMask = 0xFF;    // ID, box, CONF, QLTY, pose, FUZZY, SIZE, score
    face.byShowMaskEx = 0x03;  // name band, temperature
}

// The objects of one copy stand on a grid over the picture, one per cell, each no larger than
// its cell; copies are shifted by a few pixels.
struct Grid {
    int cols, rows, cellWidth, cellHeight;

    // Chooses columns and rows for a 16:9 picture. For 80 objects, sqrt(80 * 16 / 9) = 11.9 gives
    // 12 columns, and (80 + 11) / 12 gives 7 rows, 84 cells in all. The count must be positive, as
    // the divisions need it, and cols has to be declared first because the other members are
    // computed from it.
    explicit Grid(int count)
        : cols(static_cast<int>(std::ceil(std::sqrt(count * 16.0 / 9.0)))),
          rows((count + cols - 1) / cols),
          cellWidth(KX_ANALYSIS_SPACE / cols),
          cellHeight(KX_ANALYSIS_SPACE / rows) {}

    template <typename Payload>
    void place(Payload& p, int cell, int copy) const {
        // Shifts run from -45 to 45 in steps of 30: copy 0 gets (-45, -45), copy 5 gets (-15,
        // -15), and copy 16 lands on copy 0 again.
        const int shiftX = (copy % 4) * 30 - 45;
        const int shiftY = (copy / 4 % 4) * 30 - 45;
        // Larger than the greatest shift, so a shifted object still ends 15 units inside its cell.
        const int margin = 60;
        p.nCenterX = static_cast<int16_t>((cell % cols) * cellWidth + cellWidth / 2 + shiftX);
        p.nCenterY = static_cast<int16_t>((cell / cols) * cellHeight + cellHeight / 2 + shiftY);
        // Only shrinks: an object already smaller than the limit keeps its size.
        p.nHalfWidth = static_cast<int16_t>(std::min<int>(p.nHalfWidth, cellWidth / 2 - margin));
        p.nHalfHeight = static_cast<int16_t>(std::min<int>(p.nHalfHeight, cellHeight / 2 - margin));
    }
};

// A quarter of the cells, scattered: the ones whose hash is lowest.
std::vector<uint8_t> quarterMoving(int rows, int cols) {
    const int count = rows * cols;
    std::vector<std::pair<uint64_t, int>> order;
    // The index comes second in the pair, so equal hashes still sort in a fixed order.
    for (int i = 0; i < count; ++i) order.push_back({kxscene::hashOf(kSeed, 7, i), i});
    std::sort(order.begin(), order.end());
    std::vector<uint8_t> cells(static_cast<size_t>(count), 0);
    // For 36 rows of 44, that is 396 of 1584 cells.
    for (int i = 0; i < count / 4; ++i) cells[static_cast<size_t>(order[i].second)] = 1;
    return cells;
}

// Keeps a bare pointer to the payload, which must stay in place for as long as the envelope is
// used.
RV_KX_INTL_OBJECT envelope(uint8_t classId, int32_t id, void* payload) {
    RV_KX_INTL_OBJECT e{};
    e.byClassID = classId;
    e.nObjectID = id;
    e.nFrameNo = kFrameNo;
    e.nPTS = kPts;
    e.pObject = payload;
    return e;
}

}  // namespace

// Returns fewer than count when the walk through the scene ends first.
std::vector<RV_KX_OBJECT_FACE> streetFaces(size_t count) {
    std::vector<RV_KX_OBJECT_FACE> faces = harvestStreet(count, 0, 0).faces;
    for (RV_KX_OBJECT_FACE& face : faces) showEverything(face);
    return faces;
}

std::unique_ptr<HeavyScene> makeHeavyScene(int multiple) {
    const StreetPayloads street = harvestStreet(kHeavyFaces, kHeavyVehicles, kHeavyBodies);

    auto scene = std::make_unique<HeavyScene>();
    scene->frameNo = kFrameNo;
    scene->pts = kPts;
    const Grid grid(kHeavyFaces + kHeavyVehicles + kHeavyBodies);
    // A multiple of 0 leaves only the motion grid.
    for (int copy = 0; copy < multiple; ++copy) {
        // Starts again for each copy, so every copy of an object shares the original's cell. With
        // a full harvest, faces take cells 0 to 31, vehicles 32 to 63 and bodies 64 to 79.
        int cell = 0;
        // Taken by value, so that each copy is placed from the harvested payload and not from an
        // earlier copy.
        for (RV_KX_OBJECT_FACE face : street.faces) {
            showEverything(face);
            grid.place(face, cell++, copy);
            scene->faces.push_back(face);
        }
        for (RV_KX_OBJECT_TRAFFIC vehicle : street.vehicles) {
            grid.place(vehicle, cell++, copy);
            scene->vehicles.push_back(vehicle);
        }
        for (RV_KX_OBJECT_BODY body : street.bodies) {
            grid.place(body, cell++, copy);
            scene->bodies.push_back(body);
        }
    }
    // Envelopes last: only now do the payload vectors stay where they are.
    int32_t id = 1;
    // IDs run on through copies and classes: with a full harvest and a multiple of 2, faces have 1
    // to 64, vehicles 65 to 128 and bodies 129 to 160.
    for (auto& face : scene->faces)
        scene->objects.push_back(envelope(INTL_CLASS_FACE, id++, &face));
    for (auto& vehicle : scene->vehicles)
        scene->objects.push_back(envelope(INTL_CLASS_TRAFFIC, id++, &vehicle));
    for (auto& body : scene->bodies)
        scene->objects.push_back(envelope(INTL_CLASS_BODY, id++, &body));

    scene->cells = quarterMoving(kHeavyMotionRows, kHeavyMotionCols);
    scene->motion.nFrameNo = kFrameNo;
    scene->motion.nPTS = kPts;
    scene->motion.nRows = kHeavyMotionRows;
    scene->motion.nCols = kHeavyMotionCols;
    // Taken after cells has its final contents, as the assignment above may replace the buffer.
    scene->motion.pCells = scene->cells.data();
    return scene;
}
