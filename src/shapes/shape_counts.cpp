/*
 * Counts the objects standing in zones and crossing lines, and times the flashes that changes and
 * host events start. beginFrame() settles the set and the requests, countObject() gathers, and
 * endFrame() turns the gathered numbers into the frame's tallies and flashes. States go by the
 * shape's index in the set, so a new set means moving them by id. Crossings are found along each
 * path from the entry examined last, and a memory of those counted keeps a path read again from
 * counting twice.
 */
#include "shapes/shape_counts.h"

#include "timeline/frame_match.h"

#include <algorithm>

namespace {

// Works as a mask only with a period that is a power of two.
constexpr uint32_t kPtsMask = kPtsPeriod - 1;

ShapeBounds segmentBounds(KX_POINT_F a, KX_POINT_F b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void ShapeCounter::beginFrame(const ShapeSetRef& set, CountRequests& requests, uint32_t pts) {
    pts_ = pts & kPtsMask;
    // Adopting comes before applying: it reads keptIds, which apply() clears, and the requests
    // look their ids up in the new set.
    if (set != set_) adoptSet(set, requests);
    if (!requests.empty()) apply(requests);
    for (ShapeState& state : states_) state.insideNow = 0;
    examinedNow_.clear();
}

// Counts, memories and flashes stay with the ids the new set keeps, and every set given between.
void ShapeCounter::adoptSet(const ShapeSetRef& set, const CountRequests& requests) {
    // Being in both the old and the new set is not enough: an id that a set in between lacked
    // starts from zero.
    const auto carried = [&](uint32_t id) {
        if (!set_ || set_->find(id) < 0) return false;
        return !requests.replaced ||
               std::binary_search(requests.keptIds.begin(), requests.keptIds.end(), id);
    };
    // Built while set_ is still the old set, since an id may change its index: a shape moving from
    // index 2 to 0 takes states_[2] along.
    std::vector<ShapeState> states(set ? set->shapes().size() : 0);
    for (size_t i = 0; i < states.size(); ++i)
        if (carried(set->shapes()[i].id))
            states[i] = states_[static_cast<size_t>(set_->find(set->shapes()[i].id))];
    // A line that is not carried over loses its memory too, or objects that crossed it before
    // would not count if its id came back.
    if (set_)
        for (const Shape& old : set_->shapes())
            if (old.kind == KX_SHAPE_LINE && (!set || set->find(old.id) < 0 || !carried(old.id)))
                forgetLine(old.id);
    states_ = std::move(states);
    set_ = set;
    // Without segments allWires_ keeps its old value; countCrossings() returns before reading it.
    if (!set_ || set_->wireSegments().empty()) return;
    allWires_ = set_->wireSegments()[0].bounds;
    for (const WireSegment& segment : set_->wireSegments()) {
        allWires_.left = std::min(allWires_.left, segment.bounds.left);
        allWires_.top = std::min(allWires_.top, segment.bounds.top);
        allWires_.right = std::max(allWires_.right, segment.bounds.right);
        allWires_.bottom = std::max(allWires_.bottom, segment.bounds.bottom);
    }
}

void ShapeCounter::apply(CountRequests& requests) {
    // The memory goes with the tallies, so objects that crossed before the reset can count again.
    // Flashes run on.
    if (requests.resetAll) {
        for (ShapeState& state : states_) state.tally = {};
        remembered_.clear();
        rememberedOrder_.clear();
    }
    for (uint32_t id : requests.resetIds) {
        const int index = set_ ? set_->find(id) : -1;
        // The id was checked against the set in force when asked for, which may have been replaced
        // since.
        if (index < 0) continue;
        states_[static_cast<size_t>(index)].tally = {};
        forgetLine(id);
    }
    for (const auto& event : requests.events) {
        const int index = set_ ? set_->find(event.first) : -1;
        if (index >= 0) startFlash(states_[static_cast<size_t>(index)], event.second);
    }
    requests.clear();
}

void ShapeCounter::forgetLine(uint32_t id) {
    if (remembered_.empty()) return;
    const auto ofLine = [id](const Crossed& c) { return c.line == id; };
    // Both containers must hold the same crossings: a stale entry left in the order could later
    // evict a crossing remembered anew.
    rememberedOrder_.erase(
        std::remove_if(rememberedOrder_.begin(), rememberedOrder_.end(), ofLine),
        rememberedOrder_.end());
    for (auto it = remembered_.begin(); it != remembered_.end();)
        it = ofLine(*it) ? remembered_.erase(it) : std::next(it);
}

void ShapeCounter::startFlash(ShapeState& state, uint32_t pts) {
    state.flashFrom = pts & kPtsMask;
    state.flashPending = true;
}

void ShapeCounter::countObject(const CountedObject& object) {
    if (!set_ || object.classBit == 0) return;
    countInZones(object);
    countCrossings(object);
}

void ShapeCounter::countInZones(const CountedObject& object) {
    const KX_POINT_F p = object.standsAt;
    for (uint32_t index : set_->countingZones()) {
        const Shape& zone = set_->shapes()[index];
        if ((zone.countClasses & object.classBit) == 0) continue;
        const ShapeBounds& b = zone.bounds;
        // The bounds are a cheap first test; points on them go on to pointInZone(), which takes a
        // zone's edge as inside.
        if (p.x < b.left || p.x > b.right || p.y < b.top || p.y > b.bottom) continue;
        if (pointInZone(set_->pointsOf(zone), zone.pointCount, p)) ++states_[index].insideNow;
    }
}

// The first path entry not examined in an earlier frame: the one the last frame ended at, found
// from the newest end; the whole path for an object not drawn in the last frame.
size_t ShapeCounter::firstUnexamined(const CountedObject& object) const {
    uint32_t frameNo, pts;
    // Returns the examined entry itself, as the next step starts there: with five entries and the
    // fourth examined last, the result is 3 and only the step from 3 to 4 is tested.
    if (!lastExamined(object.key, &frameNo, &pts)) return 0;
    for (size_t i = object.pathLength; i-- > 0;)
        if (object.path[i].frameNo == frameNo && object.path[i].pts == pts) return i;
    return 0;
}

bool ShapeCounter::lastExamined(uint64_t key, uint32_t* frameNo, uint32_t* pts) const {
    // Needs examined_ sorted, which endFrame() sees to; the order looks at the key alone, so the
    // zeros do not matter.
    const auto last = std::lower_bound(examined_.begin(), examined_.end(), Examined{key, 0, 0});
    if (last == examined_.end() || last->key != key) return false;
    *frameNo = last->frameNo;
    *pts = last->pts;
    return true;
}

void ShapeCounter::countCrossings(const CountedObject& object) {
    if (set_->wireSegments().empty() || object.pathLength == 0) return;
    const PathStep& newest = object.path[object.pathLength - 1];
    // Noted in this frame's list, so firstUnexamined() below still reads the last frame's. A path
    // of one entry is noted as well, giving the next frame its start.
    examinedNow_.push_back({object.key, newest.frameNo, newest.pts});
    for (size_t i = firstUnexamined(object); i + 1 < object.pathLength; ++i) {
        const KX_POINT_F from = object.path[i].at, to = object.path[i + 1].at;
        const ShapeBounds moved = segmentBounds(from, to);
        if (!moved.overlaps(allWires_)) continue;
        for (const WireSegment& segment : set_->wireSegments()) {
            if (!moved.overlaps(segment.bounds)) continue;
            if ((set_->shapes()[segment.shape].countClasses & object.classBit) == 0) continue;
            const Crossing crossing = crossingOf(segment.a, segment.b, from, to);
            if (crossing != Crossing::None) noteCrossing(segment, object.key, crossing == Crossing::In);
        }
    }
}

void ShapeCounter::noteCrossing(const WireSegment& segment, uint64_t object, bool in) {
    const uint32_t id = set_->shapes()[segment.shape].id;
    const Crossed crossed{object, id, in};
    // One object counts once a line and direction: going in, out and in again adds one to
    // crossedIn and one to crossedOut.
    if (!remembered_.insert(crossed).second) return;
    rememberedOrder_.push_back(crossed);
    // Crossing 65537 pushes out the oldest, which bounds the memory.
    if (rememberedOrder_.size() > kMaxRemembered) {
        remembered_.erase(rememberedOrder_.front());
        rememberedOrder_.pop_front();
    }
    ShapeState& state = states_[segment.shape];
    ++(in ? state.tally.crossedIn : state.tally.crossedOut);
    startFlash(state, pts_);
}

void ShapeCounter::endFrame() {
    if (set_)
        for (uint32_t index : set_->countingZones()) {
            ShapeState& state = states_[index];
            // Compared before the tally is overwritten: going from 2 to 3 starts a flash, and so
            // does a zone still occupied after its tally was reset.
            if (state.insideNow != state.tally.inside) startFlash(state, pts_);
            state.tally.inside = state.insideNow;
        }
    for (ShapeState& state : states_) {
        state.flashing = false;
        if (!state.flashPending) continue;
        // The mask carries the difference over the stamp's wrap: with 16-bit stamps, from 65500 to
        // 100 is 136 ticks. A flash shows up to 499 ticks and is over at 500.
        const uint32_t since = (pts_ - state.flashFrom) & kPtsMask;
        if (!ptsAfter(pts_, state.flashFrom)) continue;  // an event ahead of the frame waits
        state.flashing = since < kFlashTicks;
        state.flashPending = state.flashing;
    }
    // Sorted for lastExamined(). The swap drops objects not examined in this frame, so one that
    // returns has its whole path examined.
    std::sort(examinedNow_.begin(), examinedNow_.end());
    examined_.swap(examinedNow_);
}
