/*
 * Observes a port from two sides: what its stores hold, and what a draw puts out. The counts are
 * taken inside inspect callbacks while withUnit holds a reference to the unit; the lines come from
 * a feedback capture around one draw and are sorted by the colours of their ends.
 */
#include "port_probe.h"

#include "kestrix.h"
#include "registry/kx_data.h"

#include <cmath>

namespace {

// MakeColor divides by 256: 255 gives 0.99609375.
constexpr float kFull = 255.0f / 256.0f;

// The tolerance absorbs float rounding yet still tells kFull from 1.0, which is about 0.0039 away.
bool near(float value, float expected) { return std::fabs(value - expected) < 1e-4f; }

bool isGreen(const FeedbackVertex& v) { return near(v.r, 0) && near(v.g, kFull) && near(v.b, 0); }
bool isRed(const FeedbackVertex& v) { return near(v.r, kFull) && near(v.g, 0) && near(v.b, 0); }

}  // namespace

void PrintTo(const StoredCounts& c, std::ostream* os) {
    *os << "{objects " << c.objects << ", entries " << c.entries << ", goods batches "
        << c.goodsBatches << ", goods records " << c.goodsRecords << ", grids " << c.grids << "}";
}

StoredCounts storedOn(int port) {
    // A port without a unit leaves every count at zero, just as empty stores do.
    StoredCounts counts;
    withUnit(port, [&](CKXDataUnit& unit) {
        unit.objectStore().inspect(
            [&](const IntlHistories& histories, const GoodsBatches& batches) {
                for (const auto& entry : histories) {
                    // Histories of 2, 0 and 3 entries count as 2 objects and 5 entries.
                    if (!entry.second.empty()) ++counts.objects;
                    counts.entries += entry.second.size();
                }
                counts.goodsBatches = batches.size();
                for (const auto& entry : batches) counts.goodsRecords += entry.second.size();
            });
        unit.motionStore().inspect([&](const MotionList& list) { counts.grids = list.size(); });
    });
    return counts;
}

void drawFullBoxes(int port) {
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
    KX_SetShapeLineType(port, KX_DATATYPE_INTL, 0);
    KX_SetShapeLineType(port, KX_DATATYPE_MOTION, 0);
}

DrawnLines drawAndCount(GlWindow& gl, int port, uint32_t pts, uint32_t frameNo) {
    FeedbackCapture capture;
    capture.begin();
    KX_Draw_PTS(port, gl.display(), gl.handle(), pts, frameNo);
    capture.end();
    DrawnLines drawn;
    for (const FeedbackLine& line : capture.lines) {
        // Both ends must match, so a line running from green to red counts as other.
        if (isGreen(line.a) && isGreen(line.b))
            ++drawn.object;
        else if (isRed(line.a) && isRed(line.b))
            ++drawn.motion;
        else
            ++drawn.other;
    }
    return drawn;
}
