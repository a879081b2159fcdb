#pragma once

#include "shapes/shape_set.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

// A step of an object's path: where it stood at one entry of its history, and that entry's
// stamps.
struct PathStep {
    KX_POINT_F at;
    uint32_t frameNo;
    uint32_t pts;
};

// One drawn object as the counts see it.
struct CountedObject {
    uint64_t key = 0;        // its class and id, unique in the frame
    uint32_t classBit = 0;   // its KX_REPORT_* bit; 0 for a class no shape counts
    KX_POINT_F standsAt{};   // the bottom centre of its drawn box
    const PathStep* path = nullptr;  // oldest first, ending at the drawn entry
    size_t pathLength = 0;
};

// What the host asked for since the last draw, applied by the next one.
struct CountRequests {
    bool resetAll = false;
    std::vector<uint32_t> resetIds;
    std::vector<std::pair<uint32_t, uint32_t>> events;  // (id, 16-bit PTS)
    // Sets given since: the ids every one of them kept from the set before them, sorted. A set
    // given and replaced again between two draws drops the ids it lacked.
    bool replaced = false;
    std::vector<uint32_t> keptIds;
    bool empty() const { return !resetAll && resetIds.empty() && events.empty() && !replaced; }
    void clear() {
        resetAll = false;
        resetIds.clear();
        events.clear();
        replaced = false;
        keptIds.clear();
    }
};

struct ShapeTally {
    uint32_t inside = 0;
    uint32_t crossedIn = 0;
    uint32_t crossedOut = 0;
};

// The counts and flashes of a port's shapes, kept from draw to draw by the draw thread alone.
// A frame: begin, count each drawn object, end; then the tallies and flashes are the frame's.
class ShapeCounter {
public:
    // Crossings remembered at most, over every line; past that the oldest is forgotten, and its
    // object may count again.
    static constexpr size_t kMaxRemembered = 65536;
    static constexpr uint32_t kFlashTicks = 500;

    // Takes the set for the frame (counts follow ids from the set before), then the host's
    // requests. Allocates only when the set changed or a new object is remembered.
    void beginFrame(const ShapeSetRef& set, CountRequests& requests, uint32_t pts);
    void countObject(const CountedObject& object);
    void endFrame();
    // The stamps of the entry an object's path was examined up to in the last frame; false for
    // an object the last frame did not examine. A path may start there: what lies before it was
    // examined.
    bool lastExamined(uint64_t key, uint32_t* frameNo, uint32_t* pts) const;
    // Whether the set counts crossings, which take the objects' paths.
    bool countsCrossings() const { return set_ && !set_->wireSegments().empty(); }

    // Of the shape at an index of the frame's set.
    const ShapeTally& tally(size_t index) const { return states_[index].tally; }
    bool flashing(size_t index) const { return states_[index].flashing; }

private:
    struct ShapeState {
        ShapeTally tally;
        uint32_t insideNow = 0;
        uint32_t flashFrom = 0;
        bool flashPending = false;  // from flashFrom on, until kFlashTicks after it
        bool flashing = false;
    };
    struct Crossed {
        uint64_t object;
        uint32_t line;  // the line's id
        bool in;
        bool operator==(const Crossed& other) const {
            return object == other.object && line == other.line && in == other.in;
        }
    };
    struct CrossedHash {
        size_t operator()(const Crossed& c) const noexcept {
            return std::hash<uint64_t>{}(c.object * 0x9E3779B97F4A7C15ull ^ (uint64_t{c.line} << 1 | c.in));
        }
    };
    // The stamps of the last path entry examined for an object.
    struct Examined {
        uint64_t key;
        uint32_t frameNo;
        uint32_t pts;
        bool operator<(const Examined& other) const { return key < other.key; }
    };

    void adoptSet(const ShapeSetRef& set, const CountRequests& requests);
    void apply(CountRequests& requests);
    void forgetLine(uint32_t id);
    void startFlash(ShapeState& state, uint32_t pts);
    void countInZones(const CountedObject& object);
    void countCrossings(const CountedObject& object);
    size_t firstUnexamined(const CountedObject& object) const;
    void noteCrossing(const WireSegment& segment, uint64_t object, bool in);

    ShapeSetRef set_;
    std::vector<ShapeState> states_;
    uint32_t pts_ = 0;
    ShapeBounds allWires_{};
    std::unordered_set<Crossed, CrossedHash> remembered_;
    std::deque<Crossed> rememberedOrder_;
    std::vector<Examined> examined_;      // the last frame's, sorted by key
    std::vector<Examined> examinedNow_;  // this frame's, in the order drawn
};
