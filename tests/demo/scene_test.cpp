// The scripted scene: deterministic, well-formed buffers, and a stream that really exercises the
// selection (objects come and go, stamps wrap, goods reach the histories).
#include "kx_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

using kxscene::FrameMetadata;
using kxscene::Scene;

namespace {

// Exclusive upper bound of the frame numbers in both long runs; the class survey visits only one
// frame in five, 300 in total.
constexpr uint32_t kFramesChecked = 1500;

// Zero stands for an unknown class: bytesOf then appends no payload, and EveryBufferIsWellFormed
// fails on it.
size_t payloadSize(uint8_t classId) {
    switch (classId) {
        case INTL_CLASS_FACE: return sizeof(RV_KX_OBJECT_FACE);
        case INTL_CLASS_TRAFFIC: return sizeof(RV_KX_OBJECT_TRAFFIC);
        case INTL_CLASS_BODY: return sizeof(RV_KX_OBJECT_BODY);
        case INTL_CLASS_GOODS: return sizeof(RV_KX_OBJECT_GOODS);
    }
    return 0;
}

// Every byte the library would copy out of one frame's buffers.
std::string bytesOf(const FrameMetadata& m) {
    std::string bytes;
    for (const auto& e : m.objects()) {
        // Works on a copy so that the pointer can be cleared: equal scenes place their payloads at
        // different addresses, which would make equal content compare unequal.
        RV_KX_INTL_OBJECT copy = e;
        copy.pObject = nullptr;
        bytes.append(reinterpret_cast<const char*>(&copy), sizeof copy);
        bytes.append(static_cast<const char*>(e.pObject), payloadSize(e.byClassID));
    }
    for (const auto& g : m.motion()) {
        // Reads a fixed 16 bytes starting at nFrameNo, so the result depends on the layout of
        // RV_KX_MOTION_FULL. The cells are appended by content, as their address differs between
        // runs.
        bytes.append(reinterpret_cast<const char*>(&g.nFrameNo), 16);
        bytes.append(reinterpret_cast<const char*>(g.pCells),
                     static_cast<size_t>(g.nRows * g.nCols));
    }
    return bytes;
}

// Centre and half extents, so the edges lie at cx - hw, cx + hw, cy - hh and cy + hh.
struct Box {
    int cx, cy, hw, hh;
};

// Fits any payload type with these four member names. The cast from void is unchecked, so the
// caller must pick the type that matches the class.
template <typename Payload>
Box boxOf(const void* p) {
    const auto* r = static_cast<const Payload*>(p);
    return {r->nCenterX, r->nCenterY, r->nHalfWidth, r->nHalfHeight};
}

Box boxOf(const RV_KX_INTL_OBJECT& e) {
    switch (e.byClassID) {
        case INTL_CLASS_FACE: return boxOf<RV_KX_OBJECT_FACE>(e.pObject);
        case INTL_CLASS_TRAFFIC: return boxOf<RV_KX_OBJECT_TRAFFIC>(e.pObject);
        case INTL_CLASS_BODY: return boxOf<RV_KX_OBJECT_BODY>(e.pObject);
        // An unknown class would be read as goods here, so callers check the class first.
        default: return boxOf<RV_KX_OBJECT_GOODS>(e.pObject);
    }
}

// The shorter way round the 16-bit circle.
uint32_t wrappedDistance(uint32_t a, uint32_t b) {
    // Unsigned subtraction wraps and the mask keeps 16 bits: a = 5, b = 65530 gives 11. Swapped, d
    // is 65525, more than half the circle, and 65536 - 65525 is again 11.
    const uint32_t d = (a - b) & 0xFFFF;
    return d > 0x8000 ? 0x10000 - d : d;
}

}  // namespace

TEST(Scene, SameSeedGivesTheSameBytesDifferentSeedsDiffer) {
    const Scene a(11), b(11), c(12);
    bool seedsDiffer = false;
    for (uint32_t frame : {0u, 1u, 57u, 400u, 9999u, 123456u}) {
        EXPECT_EQ(bytesOf(a.analyse(frame)), bytesOf(b.analyse(frame))) << "frame " << frame;
        // The flag accumulates, so two seeds may agree on some of these frames as long as one
        // frame tells them apart.
        seedsDiffer |= bytesOf(a.analyse(frame)) != bytesOf(c.analyse(frame));
    }
    EXPECT_TRUE(seedsDiffer);
}

TEST(Scene, MovedMetadataKeepsItsBuffersValid) {
    // The Scene is a temporary that ends with this statement, so the reads below also need
    // metadata that outlives its scene.
    FrameMetadata original = Scene(3).analyse(200);
    const std::string before = bytesOf(original);
    const void* objects = original.objectBuffer();
    FrameMetadata moved = std::move(original);
    // The move has to hand over the same buffer, not a copy. The byte comparison then follows the
    // payload and cell pointers to their content.
    EXPECT_EQ(moved.objectBuffer(), objects);
    EXPECT_EQ(bytesOf(moved), before);
}

// What the library relies on in every buffer of a long run.
TEST(Scene, EveryBufferIsWellFormed) {
    const Scene scene(1);
    for (uint32_t frame = 0; frame < kFramesChecked; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const FrameMetadata m = scene.analyse(frame);
        ASSERT_FALSE(m.objects().empty());
        ASSERT_EQ(m.objectBufferLength(), int(m.objects().size() * sizeof(RV_KX_INTL_OBJECT)));
        // A buffer led by goods would be stored as a goods batch, drawn only without histories.
        EXPECT_NE(m.objects().front().byClassID, INTL_CLASS_GOODS);
        // A key is class and id together: a face and a body may share an id, two faces in one
        // frame may not.
        std::set<std::pair<int, int>> keys;
        for (const auto& e : m.objects()) {
            // These two are assertions because boxOf and the memcpy below dereference pObject
            // according to its class.
            ASSERT_NE(payloadSize(e.byClassID), 0u) << int(e.byClassID);
            ASSERT_NE(e.pObject, nullptr);
            EXPECT_EQ(e.nFrameNo, frame);
            EXPECT_EQ(e.nPTS, scene.analysisPts(frame));
            EXPECT_TRUE(keys.insert({e.byClassID, e.nObjectID}).second) << "key used twice";
            int32_t payloadId;
            // Each payload type must hold its 4-byte id at offset 8, equal to the id of its entry.
            // Copying the bytes avoids assuming a type or an alignment.
            std::memcpy(&payloadId, static_cast<const uint8_t*>(e.pObject) + 8, 4);
            EXPECT_EQ(payloadId, e.nObjectID);
            // Edges are tested, not only the centre: cx = 10 with hw = 12 fails because the left
            // edge is -2.
            const Box b = boxOf(e);
            EXPECT_GE(b.cx - b.hw, 0);
            EXPECT_LE(b.cx + b.hw, KX_ANALYSIS_SPACE);
            EXPECT_GE(b.cy - b.hh, 0);
            EXPECT_LE(b.cy + b.hh, KX_ANALYSIS_SPACE);
        }
        ASSERT_EQ(m.motion().size(), 1u);
        const RV_KX_MOTION_FULL& g = m.motion()[0];
        EXPECT_EQ(g.nFrameNo, frame);
        EXPECT_EQ(g.nPTS, scene.analysisPts(frame));
        EXPECT_EQ(g.nRows, Scene::kMotionRows);
        EXPECT_EQ(g.nCols, Scene::kMotionCols);
        // Stops at the first cell above 1, so one bad grid does not report thousands of failures.
        for (int i = 0; i < g.nRows * g.nCols; ++i) ASSERT_LE(g.pCells[i], 1);
    }
}

TEST(Scene, TheRunShowsEveryClassBothScriptsAndMotion) {
    const Scene scene(1);
    std::set<int> classes;
    bool latinName = false, chineseName = false, pose = false, temperature = false;
    bool motion = false, goodsName = false;
    for (uint32_t frame = 0; frame < kFramesChecked; frame += 5) {
        const FrameMetadata m = scene.analyse(frame);
        for (const auto& e : m.objects()) {
            classes.insert(e.byClassID);
            if (e.byClassID == INTL_CLASS_FACE) {
                const auto* f = static_cast<const RV_KX_OBJECT_FACE*>(e.pObject);
                const std::string name = f->szName;
                // A set 0x01 bit promises a name. The first byte sorts it: 0x80 or more, a
                // multi-byte character, counts as Chinese, anything lower as Latin. Without the
                // unsigned cast, a signed char would turn 0xE5 into -27 and call it Latin.
                if (f->byShowMaskEx & 0x01) {
                    EXPECT_FALSE(name.empty());
                    (static_cast<unsigned char>(name[0]) >= 0x80 ? chineseName : latinName) = true;
                }
                pose |= (f->byShowMask & 0x10) != 0;
                // Asks for a plausible value besides the bit, so a flagged reading left at zero
                // does not count.
                temperature |= (f->byShowMaskEx & 0x02) && f->fTemperature > 35.0f;
            }
            if (e.byClassID == INTL_CLASS_GOODS) {
                const auto* g = static_cast<const RV_KX_OBJECT_GOODS*>(e.pObject);
                goodsName |= (g->byShowMask & 0x08) && g->szName[0] != '\0';
            }
        }
        const RV_KX_MOTION_FULL& g = m.motion()[0];
        for (int i = 0; i < g.nRows * g.nCols; ++i) motion |= g.pCells[i] == 1;
    }
    // Exact equality also fails when a class outside these four turns up.
    EXPECT_EQ(classes, (std::set<int>{INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY,
                                      INTL_CLASS_GOODS}));
    EXPECT_TRUE(latinName);
    EXPECT_TRUE(chineseName);
    EXPECT_TRUE(pose);
    EXPECT_TRUE(temperature);
    EXPECT_TRUE(goodsName);
    EXPECT_TRUE(motion);
}

TEST(Scene, ObjectsComeAndGo) {
    const Scene scene(1);
    // Collects the ids of one class from 20 frames, ten apart: from = 1200 visits 1200, 1210 and
    // so on up to 1390.
    auto idsDuring = [&](uint32_t from, uint8_t classId) {
        std::set<int> ids;
        for (uint32_t frame = from; frame < from + 200; frame += 10) {
            const FrameMetadata m = scene.analyse(frame);
            for (const auto& e : m.objects())
                if (e.byClassID == classId) ids.insert(e.nObjectID);
        }
        return ids;
    };
    for (uint8_t classId :
         {INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY, INTL_CLASS_GOODS}) {
        SCOPED_TRACE("class " + std::to_string(classId));
        const std::set<int> early = idsDuring(0, classId);
        const std::set<int> late = idsDuring(1200, classId);
        // Without this check, a class that had vanished for good would pass as a change. The two
        // sets may still share ids.
        EXPECT_FALSE(late.empty());
        EXPECT_NE(early, late);
    }
}

// The step is the clock rate divided by the frame rate in whole numbers: 1000 / 30 gives 33.
struct PtsCase {
    int fps;
    uint32_t rate;
    uint32_t step;
};

void PrintTo(const PtsCase& c, std::ostream* os) { *os << c.fps << "fps_" << c.rate << "Hz"; }

class ScenePts : public ::testing::TestWithParam<PtsCase> {};

// The stamps advance by the step of their clock, wrap past 65535 within a short run, and the
// analyser's stamp sometimes lies on the other side of the wrap from the presented one.
TEST_P(ScenePts, StampsAdvanceWrapAndStayNearThePresentedFrame) {
    const Scene scene(5, GetParam().fps, GetParam().rate);
    EXPECT_EQ(scene.ptsStep(), GetParam().step);
    int wraps = 0, straddles = 0;
    for (uint32_t frame = 0; frame < 300; ++frame) {
        const uint32_t shown = scene.displayPts(frame);
        const uint32_t stamped = scene.analysisPts(frame);
        ASSERT_LT(shown, 65536u);
        ASSERT_LT(stamped, 65536u);
        // The mask makes the difference hold across the wrap: from 64800 a step of 3600 leads to
        // 2864, and 2864 - 64800 masked is 3600 again.
        EXPECT_EQ((scene.displayPts(frame + 1) - shown) & 0xFFFF, GetParam().step);
        wraps += scene.displayPts(frame + 1) < shown;
        // Inside the motion tolerance of 50, and nearer to its own frame than to any other.
        EXPECT_LE(wrappedDistance(shown, stamped), 20u);
        // For the 33-tick clock this is stricter than the limit of 20: a distance of 16 passes (32
        // < 33), 17 does not.
        EXPECT_LT(2 * wrappedDistance(shown, stamped), GetParam().step);
        straddles +=
            (shown > 0x8000) != (stamped > 0x8000) && wrappedDistance(shown, stamped) < 100;
    }
    // At 33 ticks a frame, 300 frames cover 9900 of the 65536 values, so that clock must start
    // fewer than 9900 ticks before the wrap.
    EXPECT_GE(wraps, 1);
    EXPECT_GE(straddles, 1);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ScenePts,
                         ::testing::Values(PtsCase{25, 1000, 40}, PtsCase{30, 1000, 33},
                                           PtsCase{25, 90000, 3600}, PtsCase{50, 90000, 1800}));
