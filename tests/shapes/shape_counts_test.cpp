// Counts through the exported calls against a brute-force reference: random walkers on a grid
// of the analysis space (so that they stand on edges and on wires), entering, leaving, pausing,
// crossing wires both ways and twice, over a PTS that wraps; resets and sets that drop an id
// in between. Drawn with no context: the counts are made whether or not anything is drawn.
#include "shape_builder.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kPort = 72;
constexpr int kFrames = 420;
constexpr uint32_t kPtsStep = 40;
constexpr uint32_t kFirstPts = 64000;  // wraps after 38 frames
constexpr int kObjects = 48;
constexpr int kGrid = 200;             // walkers stand on multiples of this
constexpr int16_t kHalfHeight = 200;   // so the bottom centre is on the grid too

struct P {
    int64_t x, y;
};

// The reference's own arithmetic: integers throughout.
int64_t cross(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
int sgn(int64_t v) { return (v > 0) - (v < 0); }

bool onEdge(P a, P b, P p) {
    return cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Even-odd over a ray to the right, counted by exact crossings of each edge; edges included.
bool insideOrOn(const std::vector<P>& ring, P p) {
    int crossings = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        P a = ring[i], b = ring[(i + 1) % ring.size()];
        if (onEdge(a, b, p)) return true;
        if (a.y > b.y) std::swap(a, b);
        if (!(a.y <= p.y && p.y < b.y)) continue;
        // x of the edge at p.y greater than p.x <=> cross(a, b, p) < 0 with a below b (y down
        // upward edge a->b has b.y > a.y).
        if (cross(a, b, p) > 0) ++crossings;
    }
    return crossings % 2 == 1;
}

// +1 in, -1 out, 0 none, for a move from u to v over the wire segment a->b.
int crossingOf(P a, P b, P u, P v) {
    const int su = sgn(cross(a, b, u)), sv = sgn(cross(a, b, v));
    const int sa = sgn(cross(u, v, a)), sb = sgn(cross(u, v, b));
    if (su == 0 || sv == 0 || su == sv || sa == 0 || sb == 0 || sa == sb) return 0;
    return su > 0 ? 1 : -1;
}

struct ZoneDef {
    uint32_t id;
    uint32_t classes;
    std::vector<P> ring;
};
struct WireDef {
    uint32_t id;
    uint32_t classes;
    std::vector<P> points;
};

const std::vector<ZoneDef> kZones = {
    {10, 0, {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}}},
    // Concave: an L.
    {11, KX_REPORT_BODY, {{3400, 600}, {6000, 600}, {6000, 1800}, {4600, 1800}, {4600, 4200}, {3400, 4200}}},
    {12, KX_REPORT_FACE, {{1000, 4400}, {2600, 6800}, {400, 7000}}},
};
const std::vector<WireDef> kWires = {
    {20, 0, {{200, 4000}, {8000, 4000}}},
    {21, KX_REPORT_FACE | KX_REPORT_BODY, {{4000, 200}, {4000, 3000}, {7000, 6000}}},
    {22, KX_REPORT_BODY, {{600, 7800}, {7800, 5400}}},
};

void sendSet(bool withWire22) {
    ShapeBuilder set;
    for (const ZoneDef& zone : kZones) {
        std::vector<KX_POINT_F> ring;
        for (P p : zone.ring) ring.push_back({float(p.x), float(p.y)});
        set.add(zone.id, KX_SHAPE_ZONE, ring, 0xFF, KX_SHAPE_COUNT).countClasses = zone.classes;
    }
    for (const WireDef& wire : kWires) {
        if (wire.id == 22 && !withWire22) continue;
        std::vector<KX_POINT_F> points;
        for (P p : wire.points) points.push_back({float(p.x), float(p.y)});
        set.add(wire.id, KX_SHAPE_LINE, points, 0xFF00, KX_SHAPE_COUNT).countClasses = wire.classes;
    }
    ASSERT_EQ(set.send(kPort), 0);
}

struct Walker {
    uint8_t classID;
    uint32_t classBit;
    int32_t id;
    int enter, leave;  // frames present: enter .. leave - 1, but for pauses
    std::set<int> paused;
    P at;
    std::vector<std::pair<int, P>> entries;  // (frame, bottom centre) as input
};

uint32_t bitOf(uint8_t classID) { return classID == INTL_CLASS_FACE ? KX_REPORT_FACE : KX_REPORT_BODY; }
bool counts(uint32_t classes, uint32_t bit) { return ((classes == 0 ? KX_REPORT_ALL : classes) & bit) != 0; }

std::vector<Walker> makeWalkers(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Walker> walkers;
    for (int i = 0; i < kObjects; ++i) {
        Walker w;
        w.classID = i % 3 == 0 ? INTL_CLASS_FACE : INTL_CLASS_BODY;
        w.classBit = bitOf(w.classID);
        w.id = 100 + i;
        w.enter = static_cast<int>(random() % (kFrames / 2));
        w.leave = w.enter + 40 + static_cast<int>(random() % (kFrames / 2));
        for (int pause = 0; pause < 3; ++pause) {
            const int from = w.enter + static_cast<int>(random() % 60), length = 1 + static_cast<int>(random() % 5);
            for (int f = from; f < from + length; ++f) w.paused.insert(f);
        }
        w.at = {kGrid * (1 + static_cast<int64_t>(random() % 38)), kGrid * (2 + static_cast<int64_t>(random() % 37))};
        walkers.push_back(w);
    }
    return walkers;
}

void step(Walker& w, std::mt19937& random) {
    const int64_t dx = kGrid * (static_cast<int64_t>(random() % 5) - 2);
    const int64_t dy = kGrid * (static_cast<int64_t>(random() % 5) - 2);
    w.at.x = std::min<int64_t>(std::max<int64_t>(w.at.x + dx, kGrid), 8000);
    w.at.y = std::min<int64_t>(std::max<int64_t>(w.at.y + dy, 2 * kGrid), 8000);
}

struct Expected {
    std::map<uint32_t, uint32_t> inside;
    std::map<uint32_t, std::set<std::pair<int32_t, int>>> crossed;  // wire -> (object, +-1)
};

class ShapeCountsAgainstReference : public testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override { ASSERT_EQ(KX_Open(kPort), 1); KX_SetEnable(kPort, KX_DATATYPE_INTL, 1); }
    void TearDown() override { KX_Close(kPort); }
};

TEST_P(ShapeCountsAgainstReference, ZonesAndWiresCountAsTheBruteForceDoes) {
    std::vector<Walker> walkers = makeWalkers(GetParam());
    std::mt19937 random(GetParam() * 7919u);
    sendSet(true);
    Expected expected;
    int compared = 0, crossingsSeen = 0, edgeStands = 0;
    for (int f = 0; f < kFrames; ++f) {
        const uint32_t pts = (kFirstPts + static_cast<uint32_t>(f) * kPtsStep) & 0xFFFF;
        if (f == 200) {
            ASSERT_EQ(resetCounts(kPort, KX_COUNTS_ALL, 0), 0);
            expected.crossed.clear();
        }
        if (f == 300) {
            ASSERT_EQ(resetCounts(kPort, 0, 21), 0);
            expected.crossed.erase(21);
        }
        if (f == 250) sendSet(false);  // wire 22 gone, with what it remembered
        if (f == 260) {
            sendSet(true);
            expected.crossed.erase(22);
        }
        std::vector<RV_KX_OBJECT_FACE> faces;
        std::vector<RV_KX_OBJECT_BODY> bodies;
        faces.reserve(kObjects);
        bodies.reserve(kObjects);
        std::vector<RV_KX_INTL_OBJECT> envelopes;
        for (Walker& w : walkers) {
            if (f < w.enter || f >= w.leave || w.paused.count(f)) continue;
            if (f > w.enter) step(w, random);
            w.entries.push_back({f, w.at});
            RV_KX_INTL_OBJECT e{};
            e.byClassID = w.classID;
            e.nObjectID = w.id;
            e.nFrameNo = static_cast<uint32_t>(f);
            e.nPTS = pts;
            const auto place = [&](auto& record) {
                record.dwColor = 0xFFFFFF;
                record.nCenterX = static_cast<int16_t>(w.at.x);
                record.nCenterY = static_cast<int16_t>(w.at.y - kHalfHeight);
                record.nHalfWidth = 100;
                record.nHalfHeight = kHalfHeight;
            };
            if (w.classID == INTL_CLASS_FACE) {
                faces.emplace_back();
                place(faces.back());
                e.pObject = &faces.back();
            } else {
                bodies.emplace_back();
                place(bodies.back());
                e.pObject = &bodies.back();
            }
            envelopes.push_back(e);
        }
        if (!envelopes.empty()) {
            ASSERT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, envelopes.data(),
                                         static_cast<int>(envelopes.size() * sizeof envelopes[0]), f),
                      0);
        }
        ASSERT_EQ(KX_Draw_PTS(kPort, nullptr, 0, pts, static_cast<uint32_t>(f)), 0);

        // The reference: an object is drawn at its newest entry while that lies within the
        // store's 250 PTS of the frame; every pair of consecutive entries so far is a move.
        expected.inside.clear();
        for (const Walker& w : walkers) {
            if (w.entries.empty()) continue;
            const auto& newest = w.entries.back();
            if ((f - newest.first) * static_cast<int>(kPtsStep) > 250) continue;
            for (const ZoneDef& zone : kZones) {
                if (!counts(zone.classes, w.classBit)) continue;
                const bool in = insideOrOn(zone.ring, newest.second);
                expected.inside[zone.id] += in ? 1 : 0;
                for (size_t i = 0; i < zone.ring.size(); ++i)
                    if (onEdge(zone.ring[i], zone.ring[(i + 1) % zone.ring.size()], newest.second)) ++edgeStands;
            }
            if (newest.first != f || w.entries.size() < 2) continue;
            const P u = w.entries[w.entries.size() - 2].second, v = newest.second;
            for (const WireDef& wire : kWires) {
                if (!counts(wire.classes, w.classBit) || (wire.id == 22 && f >= 250 && f < 260)) continue;
                for (size_t s = 0; s + 1 < wire.points.size(); ++s) {
                    const int c = crossingOf(wire.points[s], wire.points[s + 1], u, v);
                    if (c != 0) expected.crossed[wire.id].insert({w.id, c});
                }
            }
        }
        for (const ZoneDef& zone : kZones) {
            const KX_SHAPE_COUNTS got = shapeCounts(kPort, zone.id);
            ASSERT_EQ(got.found, 1u);
            ASSERT_EQ(got.inside, expected.inside[zone.id]) << "zone " << zone.id << " frame " << f;
        }
        for (const WireDef& wire : kWires) {
            const KX_SHAPE_COUNTS got = shapeCounts(kPort, wire.id);
            if (wire.id == 22 && f >= 250 && f < 260) {
                EXPECT_EQ(got.found, 0u);
                continue;
            }
            uint32_t in = 0, out = 0;
            for (const auto& c : expected.crossed[wire.id]) ++(c.second > 0 ? in : out);
            ASSERT_EQ(got.crossedIn, in) << "wire " << wire.id << " frame " << f;
            ASSERT_EQ(got.crossedOut, out) << "wire " << wire.id << " frame " << f;
            crossingsSeen += static_cast<int>(in + out);
        }
        ++compared;
    }
    EXPECT_EQ(compared, kFrames);
    // The walk met what it is for.
    EXPECT_GT(crossingsSeen, 0);
    EXPECT_GT(edgeStands, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShapeCountsAgainstReference, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
