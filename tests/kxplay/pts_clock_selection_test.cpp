// Which clock the player and the analyser share for the 16-bit PTS, judged by what the library's
// selection then draws (frame window 250, PTS tolerance 250 ticks, nearest on the 16-bit circle).
// The scene's analyser feeds a port's object store frame by frame, as kxplay's does, and the
// objects of every frame are selected with the player's stamp; each object chosen is traced back
// to the frame it was reported for.
//
// Milliseconds (kxplay's default): each object is drawn from its own frame's report while that
// report is in; a box shows up to 3 frames (the analyser's lead) before its object is first
// reported and stays up to 6 frames (250 ms) after it was last reported; an analyser up to 6
// frames late still has its boxes drawn, 7 frames late is too late.
// 90 kHz: the tolerance is a fourteenth of a frame, so only the frame's own report is ever drawn
// and an analyser one frame late draws nothing; and the counter wraps every 18.2 frames, well
// inside the frame window: 91 frames are 5 wraps less 80 ticks, so each of the last 20 reports of
// an object that has gone (its history lives on for 100 frames) is drawn again 91 frames later,
// a replay of its last 0.8 s of movement 3.6 s after it has left.
#include "pts_clock.h"
#include "stamped_metadata.h"
#include "store/object_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <ostream>
#include <string>

namespace {

constexpr int kFps = 25;
constexpr int64_t kFrames = 400;
constexpr int64_t kLead = 3;  // as kxplay's analyser
constexpr int64_t kGhostAge = 72;

// Each payload's object number (at the same offset in every class) is replaced by the number of
// the frame it was reported for, so the copy of a selected object tells which report was chosen.
void tagWithFrame(StampedMetadata& m, int64_t frame) {
    const auto tag = static_cast<int32_t>(frame);
    for (RV_KX_INTL_OBJECT& o : m.objects)
        std::memcpy(static_cast<uint8_t*>(o.pObject) + offsetof(RV_KX_OBJECT_FACE, nID), &tag,
                    sizeof tag);
}

int64_t tagOf(const RV_KX_INTL_OBJECT& o) {
    int32_t tag = 0;
    std::memcpy(&tag, static_cast<const uint8_t*>(o.pObject) + offsetof(RV_KX_OBJECT_FACE, nID),
                sizeof tag);
    return tag;
}

struct Tally {
    int64_t drawn = 0;
    int64_t missing = 0;              // reported for the frame expected, yet not drawn
    std::map<int64_t, int64_t> ages;  // frames between the frame shown and the report drawn

    int64_t youngest() const { return ages.empty() ? -1 : ages.begin()->first; }
    // The oldest below the age of ghosts.
    int64_t oldest() const {
        int64_t m = -1;
        for (const auto& [age, count] : ages)
            if (age < kGhostAge) m = age;
        return m;
    }
    int64_t ghosts() const {
        int64_t n = 0;
        for (auto it = ages.lower_bound(kGhostAge); it != ages.end(); ++it) n += it->second;
        return n;
    }
};

struct ClockCase {
    const char* name;
    uint32_t rate;
    int64_t lag;            // the analyser this many frames behind the picture (0: kLead ahead)
    int64_t youngest;       // frames from the report drawn to the frame shown, at least ...
    int64_t oldest;         // ... and at most, ghosts aside; both -1 when nothing else is drawn
    bool ghosts;            // boxes 72 frames old or older come back
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class PtsClockSelection : public ::testing::TestWithParam<ClockCase> {
protected:
    void feed(int64_t frame) {
        StampedMetadata m = analyseForPlayer(scene_, clock_, frame);
        tagWithFrame(m, frame);
        store_.parseKXIfAttriByPTS(reinterpret_cast<const uint8_t*>(m.objects.data()),
                                   m.objectBytes(), static_cast<int>(frame));
        reported_[frame] = static_cast<int64_t>(m.objects.size());
    }

    Tally play(int64_t ahead) {
        Tally t;
        int64_t fed = -1;
        for (int64_t shown = 0; shown < kFrames; ++shown) {
            while (fed < shown + ahead) feed(++fed);
            store_.selectFrameObjects(static_cast<uint32_t>(shown), clock_.frameStamp(shown),
                                      frame_);
            const int64_t expected = shown + std::min<int64_t>(0, ahead);
            int64_t drawnOfExpected = 0;
            for (size_t i = 0; i < frame_.size(); ++i) {
                const int64_t frame = tagOf(frame_[i]);
                ++t.drawn;
                ++t.ages[shown - frame];
                if (frame == expected) ++drawnOfExpected;
            }
            if (expected >= 0) t.missing += reported_[expected] - drawnOfExpected;
        }
        return t;
    }

    const kxscene::Scene scene_{1, kFps, GetParam().rate};
    const PtsClock clock_{GetParam().rate, 0.0, kFps};
    CKXObjectStore store_;
    CKXFrameObjects frame_;
    std::map<int64_t, int64_t> reported_;  // objects reported per frame
};

TEST_P(PtsClockSelection, DrawsTheReportsItMatches) {
    const ClockCase& c = GetParam();
    const Tally t = play(c.lag > 0 ? -c.lag : kLead);
    if (c.oldest < 0) {
        EXPECT_EQ(t.drawn, t.ghosts()) << "nothing but ghosts";
    } else {
        EXPECT_EQ(t.missing, 0) << "every object reported for the frame expected is drawn";
        EXPECT_EQ(t.youngest(), c.youngest);
        EXPECT_EQ(t.oldest(), c.oldest);
    }
    if (c.ghosts) {
        EXPECT_GT(t.ghosts(), 0);
        EXPECT_EQ(t.ghosts(), t.ages.at(91)) << "ghosts are 5 wraps less 80 ticks old";
    } else {
        EXPECT_EQ(t.ghosts(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, PtsClockSelection,
    ::testing::Values(ClockCase{"ms_analyser_ahead", 1000, 0, -3, 6, false},
                      ClockCase{"ms_analyser_3_late", 1000, 3, 3, 6, false},
                      ClockCase{"ms_analyser_7_late", 1000, 7, -1, -1, false},
                      ClockCase{"mpeg_analyser_ahead", 90000, 0, 0, 0, true},
                      ClockCase{"mpeg_analyser_1_late", 90000, 1, -1, -1, true}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
