// Who is where: lanes of actors that enter at one side and leave at the other, a man waiting at
// the stop and a shelf whose goods sell out and are restocked.
#include "kx_scene.h"
#include "scene_random.h"

#include <algorithm>
#include <iterator>

namespace kxscene {
namespace {

using layout::kSpace;

enum Stream : uint32_t {
    kStreamStart = 1,
    kStreamSpeed,
    kStreamPaint,
    kStreamVariant,
    kStreamGoodsPhase,
};

struct Size {
    int hw, hh;
};

struct Lane {
    ActorKind kind;
    uint32_t stream;  // separates the random draws of lanes
    int direction;
    int baseline;            // where the actor stands: the bottom of its box
    int period;              // frames between two entries
    int jitter;              // an entry comes up to this many frames late
    int minSpeed, maxSpeed;  // analysis units per frame
    int idBase, idStride, idOffset;
    int maxHalfWidth;
};

// Slots below zero entered before frame 0, so the street is busy from the first frame on.
constexpr int64_t kSlotIdShift = 16;

constexpr Lane kLanes[] = {
    {ActorKind::Face, 10, +1, 7300, 110, 25, 29, 31, 101, 1, 0, 330},
    {ActorKind::Vehicle, 20, +1, 4750, 55, 15, 96, 96, 501, 2, 0, 1650},
    {ActorKind::Vehicle, 21, -1, 5780, 60, 15, 88, 88, 501, 2, 1, 1650},
    {ActorKind::Body, 30, +1, 3500, 190, 40, 20, 23, 301, 2, 0, 230},
    {ActorKind::Body, 31, -1, 3620, 210, 40, 18, 21, 301, 2, 1, 230},
};

constexpr uint32_t kClothes[] = {0x2F4F8F, 0x8F2F3F, 0x3F7F4F, 0x6F5F9F,
                                 0xB07030, 0x404040, 0xC0C0B0, 0x1F6F8F};
constexpr uint32_t kPaintwork[] = {0xC03028, 0x2850A0, 0xE0E0E0, 0x303438,
                                   0xD0B020, 0x3A8A50, 0x909498};
constexpr uint32_t kPackaging[] = {0xD02020, 0x20A040, 0xF0C020, 0x2060D0,
                                   0xE07020, 0x8040B0, 0x20B0B0, 0xF0F0F0};

// A triangle wave from -amplitude to +amplitude: bobbing and swaying without libm.
int triangle(int64_t t, int period, int amplitude) {
    const int64_t phase = ((t % period) + period) % period;
    const int64_t half = period / 2;
    const int64_t up = phase < half ? phase : period - phase;
    return static_cast<int>((4 * amplitude * up) / period - amplitude);
}

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Size sizeOf(const Lane& lane, int variant) {
    switch (lane.kind) {
        case ActorKind::Face: return {330, 480};
        case ActorKind::Body: return {230, 680};
        case ActorKind::Vehicle:
            if (variant == kBus) return {1650, 560};
            if (variant == kVan) return {1100, 480};
            return {950, 400};
        case ActorKind::Goods: break;
    }
    return {0, 0};
}

int variantOf(uint32_t seed, const Lane& lane, int64_t slot) {
    const int roll = pickInt(seed, lane.stream * 16 + kStreamVariant, slot, 0, 9);
    switch (lane.kind) {
        case ActorKind::Vehicle: return roll < 7 ? kCar : roll < 9 ? kVan : kBus;
        case ActorKind::Face: return roll < 8 ? roll : -1;  // eight people the system knows
        default: return 0;
    }
}

uint32_t paintOf(uint32_t seed, const Lane& lane, int64_t slot) {
    const uint32_t stream = lane.stream * 16 + kStreamPaint;
    if (lane.kind == ActorKind::Vehicle)
        return kPaintwork[pickInt(seed, stream, slot, 0,
                                  static_cast<int>(std::size(kPaintwork)) - 1)];
    return kClothes[pickInt(seed, stream, slot, 0, static_cast<int>(std::size(kClothes)) - 1)];
}

// Objects entering or leaving are reported with the part of them in the picture, as long as that
// part is a useful width.
constexpr int kLeastSeenWidth = 200;

void clipToPicture(Actor& a) {
    const int l = std::max(a.box.left(), 0);
    const int r = std::min(a.box.right(), kSpace);
    const int t = std::max(a.box.top(), 0);
    const int b = std::min(a.box.bottom(), kSpace);
    a.seen = {(l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2};
    a.visible = r - l >= kLeastSeenWidth && b > t;
}

void addLaneActors(uint32_t seed, const Lane& lane, int64_t frame, std::vector<Actor>& out) {
    const int64_t travel = kSpace + 2 * lane.maxHalfWidth;
    const int64_t longestLife = travel / lane.minSpeed + 1;
    const int64_t firstSlot = floorDiv(frame - longestLife - lane.jitter, lane.period);
    const int64_t lastSlot = floorDiv(frame, lane.period);
    for (int64_t slot = firstSlot; slot <= lastSlot; ++slot) {
        const int64_t start = slot * lane.period +
                              pickInt(seed, lane.stream * 16 + kStreamStart, slot, 0, lane.jitter);
        if (frame < start) continue;
        const int speed =
            pickInt(seed, lane.stream * 16 + kStreamSpeed, slot, lane.minSpeed, lane.maxSpeed);
        const int variant = variantOf(seed, lane, slot);
        const Size size = sizeOf(lane, variant);
        const int64_t age = frame - start;
        const int64_t covered = age * speed;
        if (covered > kSpace + 2 * size.hw) continue;  // gone out at the far side
        const int64_t fromLeft = -size.hw + covered;
        Actor a{};
        a.kind = lane.kind;
        a.id = static_cast<int32_t>(lane.idBase + (slot + kSlotIdShift) * lane.idStride +
                                    lane.idOffset);
        a.slot = slot;
        a.box.cx = static_cast<int>(lane.direction > 0 ? fromLeft : kSpace - fromLeft);
        a.box.hw = size.hw;
        a.box.hh = size.hh;
        a.box.cy = lane.baseline - size.hh;
        if (lane.kind == ActorKind::Face) a.box.cy += triangle(age, 22, 35);
        a.paint = paintOf(seed, lane, slot);
        a.direction = lane.direction;
        a.age = static_cast<int>(age);
        a.variant = variant;
        clipToPicture(a);
        out.push_back(a);
    }
}

// The man at the stop never leaves, so every buffer begins with a record that is not goods.
Actor waitingMan(int64_t frame) {
    Actor a{};
    a.kind = ActorKind::Body;
    a.id = 7;
    a.slot = -1;
    a.box = {1000 + triangle(frame, 160, 40), 3560 - 690, 240, 690};
    a.paint = 0x705040;
    a.age = static_cast<int>(frame);
    clipToPicture(a);
    return a;
}

constexpr int kShelfPlaces = 8;
constexpr int kRestockPeriod = 600;
constexpr int kSoldOutFrames = 90;

void addGoods(uint32_t seed, int64_t frame, std::vector<Actor>& out) {
    for (int place = 0; place < kShelfPlaces; ++place) {
        const int64_t t = frame + pickInt(seed, kStreamGoodsPhase, place, 0, kRestockPeriod - 1);
        if (t % kRestockPeriod >= kRestockPeriod - kSoldOutFrames) continue;
        const int row = place / 4;
        const int column = place % 4;
        const int hh = 230 + 20 * ((place * 3) % 4);
        Actor a{};
        a.kind = ActorKind::Goods;
        a.id = static_cast<int32_t>(901 + (t / kRestockPeriod) * kShelfPlaces + place);
        a.slot = place;
        a.box = {5060 + 800 * column, layout::kShelfY[row] - hh, 200, hh};
        a.paint = kPackaging[place];
        a.age = static_cast<int>(t % kRestockPeriod);
        a.variant = place;
        clipToPicture(a);
        out.push_back(a);
    }
}

}  // namespace

std::vector<Actor> Scene::actorsAt(uint32_t frame) const {
    const int64_t f = frame;
    std::vector<Actor> actors;
    for (ActorKind kind : {ActorKind::Face, ActorKind::Vehicle, ActorKind::Body}) {
        if (kind == ActorKind::Body) actors.push_back(waitingMan(f));
        for (const Lane& lane : kLanes)
            if (lane.kind == kind) addLaneActors(seed_, lane, f, actors);
    }
    addGoods(seed_, f, actors);
    return actors;
}

}  // namespace kxscene
