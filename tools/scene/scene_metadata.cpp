// What the analyser reports: one payload record per visible actor, with the measures a face,
// vehicle, body or goods detector gives, and the motion grid of the frame.
#include "kx_scene.h"
#include "scene_random.h"

#include <algorithm>
#include <cstring>

namespace kxscene {
namespace {

// Starts at 100 to stay clear of the draws that place the actors: those use 5 and lane.stream * 16
// plus 1 to 4, so 161 to 500. A shared number would tie two measures to the same hash for a slot.
enum Stream : uint32_t {
    kStreamLag = 100,
    kStreamConfidence,
    kStreamQuality,
    kStreamFuzzy,
    kStreamScore,
    kStreamTemperature,
};

// Recognised people: the names come from the watch list, in the script they were enrolled in.
// Short enough to fit the width of a face box.
constexpr const char* kKnownFaces[] = {"Anna Berg", "王伟", "Ivo Lang",  "李娜",
                                       "Mia Costa", "张敏", "Omar Aziz", "陈静"};
// Indexed by shelf place, 0 to 7, so the shelf may not get more places than there are names here.
constexpr const char* kGoodsNames[] = {"Cola",  "绿茶", "Chips", "牛奶",
                                       "Water", "饼干", "Juice", "咖啡"};

// Red goes in the lowest byte: rgb(255, 210, 0) gives 0x00D2FF.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t kKnownFaceColour = rgb(60, 230, 90);
constexpr uint32_t kUnknownFaceColour = rgb(255, 210, 0);
constexpr uint32_t kVehicleColour = rgb(255, 150, 30);
constexpr uint32_t kBodyColour = rgb(0, 200, 255);
constexpr uint32_t kGoodsColour = rgb(235, 80, 235);

// Mask bits as the renderers number them: bit n is the value 1 << (n - 1).
constexpr uint8_t bit(int n) { return static_cast<uint8_t>(1u << (n - 1)); }

// Slots can be negative, and % keeps the sign of its left operand: -1 % 7 is -1, while this gives
// 6. b must be positive.
int64_t positiveMod(int64_t a, int64_t b) { return ((a % b) + b) % b; }

// Records carry the clipped box, a.seen, so an actor half out of the picture is framed only where
// it shows.
template <typename Payload>
void place(Payload& p, const Actor& a, uint32_t colour) {
    p.nID = static_cast<decltype(p.nID)>(a.id);
    p.dwColor = colour;
    p.nCenterX = static_cast<int16_t>(a.seen.cx);
    p.nCenterY = static_cast<int16_t>(a.seen.cy);
    p.nHalfWidth = static_cast<int16_t>(a.seen.hw);
    p.nHalfHeight = static_cast<int16_t>(a.seen.hh);
}

// strncpy never touches the last byte here, so the end of a long name relies on the payload having
// been zeroed first. Names count in bytes, and a Chinese character takes several in UTF-8.
template <size_t N>
void copyName(char (&field)[N], const char* name) {
    std::strncpy(field, name, N - 1);
}

}  // namespace

// Gathers one frame's payloads in a vector per class while classes_ and ids_ remember the overall
// order, then ties the two together in finish(). Good for one frame: finish() moves the result
// out, so nothing may be added or finished after it.
class MetadataBuilder {
public:
    MetadataBuilder(uint32_t seed, uint32_t frame, uint32_t pts) : seed_(seed) {
        out_.frameNo = frame;
        out_.pts = pts;
    }

    void add(const Actor& a) {
        switch (a.kind) {
            case ActorKind::Face: addFace(a); break;
            case ActorKind::Vehicle: addVehicle(a); break;
            case ActorKind::Body: addBody(a); break;
            case ActorKind::Goods: addGoods(a); break;
        }
    }

    // Takes invisible actors too, since a vehicle showing only a sliver still moves. A cell is set
    // when its centre lies in the unclipped box, with the right and bottom edges excluded.
    // Overlapping vehicles just set it again.
    void addMotionGrid(const std::vector<Actor>& actors) {
        const int rows = Scene::kMotionRows;
        const int cols = Scene::kMotionCols;
        const int cw = layout::kSpace / cols;
        const int ch = layout::kSpace / rows;
        out_.cells_.assign(static_cast<size_t>(rows) * cols, 0);
        for (const Actor& a : actors) {
            if (a.kind != ActorKind::Vehicle || a.direction == 0) continue;
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) {
                    const int x = j * cw + cw / 2;
                    const int y = i * ch + ch / 2;
                    if (x >= a.box.left() && x < a.box.right() && y >= a.box.top() &&
                        y < a.box.bottom())
                        out_.cells_[static_cast<size_t>(i) * cols + j] = 1;
                }
        }
        RV_KX_MOTION_FULL grid{};
        grid.nFrameNo = out_.frameNo;
        grid.nPTS = out_.pts;
        grid.nRows = rows;
        grid.nCols = cols;
        // Borrowed from cells_: assigning or resizing that vector later would leave this pointer
        // dangling.
        grid.pCells = out_.cells_.data();
        out_.motion_.push_back(grid);
    }

    // Envelopes are made last: only then do the payload vectors stop moving.
    FrameMetadata finish() {
        // One read position per class. Faces and bodies noted as face, body, face link to
        // faces_[0], bodies_[0], faces_[1], which works because payloads and notes are appended in
        // step.
        size_t next[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < classes_.size(); ++i) {
            const uint8_t classId = classes_[i];
            RV_KX_INTL_OBJECT e{};
            e.byClassID = classId;
            e.nObjectID = ids_[i];
            e.nFrameNo = out_.frameNo;
            e.nPTS = out_.pts;
            switch (classId) {
                case INTL_CLASS_FACE: e.pObject = &out_.faces_[next[0]++]; break;
                case INTL_CLASS_TRAFFIC: e.pObject = &out_.vehicles_[next[1]++]; break;
                case INTL_CLASS_BODY: e.pObject = &out_.bodies_[next[2]++]; break;
                default: e.pObject = &out_.goods_[next[3]++]; break;
            }
            out_.objects_.push_back(e);
        }
        return std::move(out_);
    }

private:
    void addFace(const Actor& a) {
        RV_KX_OBJECT_FACE f{};
        // A stranger has variant -1; otherwise the variant is the index into kKnownFaces.
        const bool known = a.variant >= 0;
        place(f, a, known ? kKnownFaceColour : kUnknownFaceColour);
        // Steps through -1, 0, 1, holding each for 12 frames, so the readings flicker a little but
        // repeat exactly. Confidence stays within 57 to 99.
        const int wobble = static_cast<int>(positiveMod(a.age / 12, 3)) - 1;
        const int confidence = known ? pickInt(seed_, kStreamConfidence, a.slot, 86, 98)
                                     : pickInt(seed_, kStreamConfidence, a.slot, 58, 78);
        f.byConfidence = static_cast<uint8_t>(confidence + wobble);
        f.byQuality = static_cast<uint8_t>(pickInt(seed_, kStreamQuality, a.slot, 55, 95));
        // They look towards the camera as they pass it.
        f.fYaw = static_cast<float>(a.box.cx - layout::kSpace / 2) * (-35.0f / 4096.0f);
        f.fPitch = -4.0f + 0.5f * static_cast<float>(wobble);
        f.fRoll = 1.5f * static_cast<float>(wobble);
        f.fFuzzy = static_cast<float>(pickInt(seed_, kStreamFuzzy, a.slot, 5, 35)) / 100.0f;
        f.nSize = static_cast<int16_t>(2 * a.box.hw * 1920 / layout::kSpace);
        f.fScore = static_cast<float>(pickInt(seed_, kStreamScore, a.slot, 80, 99)) / 100.0f;
        // One slot in seven, such as 3, 10 or -4. Working in tenths, the wobble included, fever
        // reads 38.0 to 38.7 and the others 36.1 to 37.3, so the two never overlap.
        const bool fever = positiveMod(a.slot, 7) == 3;
        const int tenths = fever ? pickInt(seed_, kStreamTemperature, a.slot, 381, 386)
                                 : pickInt(seed_, kStreamTemperature, a.slot, 362, 372);
        f.fTemperature = static_cast<float>(tenths + wobble) / 10.0f;
        f.byShowMask = bit(1) | bit(2) | bit(3);
        if (positiveMod(a.slot, 3) == 2) f.byShowMask |= bit(5);
        f.byShowMaskEx = bit(2);
        if (known) {
            f.byShowMaskEx |= bit(1);
            copyName(f.szName, kKnownFaces[a.variant]);
        }
        out_.faces_.push_back(f);
        note(INTL_CLASS_FACE, a);
    }

    void addVehicle(const Actor& a) {
        add(out_.vehicles_, INTL_CLASS_TRAFFIC, a, kVehicleColour, [&](RV_KX_OBJECT_TRAFFIC& v) {
            v.byType = static_cast<uint8_t>(a.variant);
            v.byShowMask = bit(1) | bit(2) | bit(3);
        });
    }

    void addBody(const Actor& a) {
        add(out_.bodies_, INTL_CLASS_BODY, a, kBodyColour, [&](RV_KX_OBJECT_BODY& b) {
            // From -2 to 2, changing every 9 frames; the score thus stays between 0.70 and 0.97.
            const int wobble = static_cast<int>(positiveMod(a.age / 9, 5)) - 2;
            b.fScore =
                static_cast<float>(pickInt(seed_, kStreamScore, a.slot, 72, 95) + wobble) / 100.0f;
            b.byShowMask = bit(1) | bit(2) | bit(3);
        });
    }

    void addGoods(const Actor& a) {
        add(out_.goods_, INTL_CLASS_GOODS, a, kGoodsColour, [&](RV_KX_OBJECT_GOODS& g) {
            copyName(g.szName, kGoodsNames[a.variant]);
            g.byShowMask = bit(1) | bit(2) | bit(4);
        });
    }

    // The class's record of the actor, placed and coloured; `fill` sets the class's own fields.
    template <typename Payload, typename Fill>
    void add(std::vector<Payload>& into, uint8_t classId, const Actor& a, uint32_t colour,
             Fill fill) {
        Payload p{};
        place(p, a, colour);
        fill(p);
        into.push_back(p);
        note(classId, a);
    }

    // Call exactly once per payload pushed, or finish() pairs envelopes with the wrong records.
    void note(uint8_t classId, const Actor& a) {
        classes_.push_back(classId);
        ids_.push_back(a.id);
    }

    uint32_t seed_;
    FrameMetadata out_;
    std::vector<uint8_t> classes_;  // per envelope, in buffer order
    std::vector<int32_t> ids_;
};

// In bytes, not records, and for the envelopes alone: the payloads they point to are not counted.
int FrameMetadata::objectBufferLength() const {
    return static_cast<int>(objects_.size() * sizeof(RV_KX_INTL_OBJECT));
}

int FrameMetadata::motionBufferLength() const {
    return static_cast<int>(motion_.size() * sizeof(RV_KX_MOTION_FULL));
}

// The step is at least 1 even when ptsRate is below fps. The lag stays under half a step, so a
// stamp is always nearer its own frame than the next: a step of 40 gives lags of 9 to 19.
Scene::Scene(uint32_t seed, int fps, uint32_t ptsRate) : seed_(seed), fps_(fps > 0 ? fps : 25) {
    ptsStep_ = std::max<uint32_t>(1, ptsRate / static_cast<uint32_t>(fps_));
    maxLag_ = static_cast<int>(std::min<uint32_t>(20, (ptsStep_ - 1) / 2));
    minLag_ = maxLag_ / 2;
}

// With a step of 40 and a least lag of 9, frame 0 is at 65367 and frame 4 at 65527; adding 9 to 19
// carries its analysis stamp past 65535 to between 0 and 10.
uint32_t Scene::displayPts(uint32_t frame) const {
    // The clock starts so that frame 4 is shown just before the wrap while the analyser's stamp
    // of it has already wrapped: the selection must go round the circle from the start.
    const uint64_t first =
        65536 - 4 * static_cast<uint64_t>(ptsStep_) - static_cast<uint64_t>(minLag_);
    return static_cast<uint32_t>((first + static_cast<uint64_t>(frame) * ptsStep_) & 0xFFFF);
}

// The lag is drawn from the frame number, so asking again for a frame gives the same stamp.
uint32_t Scene::analysisPts(uint32_t frame) const {
    const int lag = pickInt(seed_, kStreamLag, frame, minLag_, maxLag_);
    return static_cast<uint32_t>((displayPts(frame) + static_cast<uint32_t>(lag)) & 0xFFFF);
}

// Actors are added in the order actorsAt() lists them, which becomes the envelope order.
// Visibility filters the records only; the grid gets the full list.
FrameMetadata Scene::analyse(uint32_t frame) const {
    const std::vector<Actor> actors = actorsAt(frame);
    MetadataBuilder builder(seed_, frame, analysisPts(frame));
    for (const Actor& a : actors)
        if (a.visible) builder.add(a);
    builder.addMotionGrid(actors);
    return builder.finish();
}

}  // namespace kxscene
