// Real footage through the whole path: the example OpenCV analyser on Debian's sample videos (a
// street with pedestrians, an animated face), its files read back through libkestrix-feed, and
// played through kxplay and kxgtk beside the video. Every saved picture shows the video frame of
// its number with that frame's own boxes where the library scales them (none of the frames
// before or after, none of an object its frame's report left out) and its moving cells
// outlined.
#include "drawn_outlines.h"
#include "footage.h"
#include "player_process.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

namespace {

// Enough frames for people to walk in and out and for the tracker's ids to matter, few enough
// to keep the suite quick.
constexpr int kFrames = 120;
constexpr int kSavedEvery = 10;
// Frames either side whose boxes must not be drawn: more than the library's hold of 250 ms
// without complete reports lasts at either video's rate.
constexpr int kNeighbours = 7;

enum class Form { JsonLines, Onvif };
enum class Player { Kxplay, Kxgtk };

struct PlayCase {
    const char* name;
    const Footage* footage;
    Form form;
    Player player;
    int width, height;
    bool keepAspect;
    PicturePlace place;  // where the player puts the video: worked out for these sizes by hand
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

std::string outputRoot() { return KX_REALFOOTAGE_OUTPUT_DIR; }

// Skips the test when the analyser was not built or the video is not installed.
#define SKIP_WITHOUT(footage)                                                        \
    do {                                                                             \
        if (std::string(OPENCV_ANALYSER_FILE).empty())                               \
            GTEST_SKIP() << "the OpenCV analyser was not built (libopencv-dev)";      \
        if (footagePath(footage).empty())                                            \
            GTEST_SKIP() << (footage).file << " is not installed (opencv-doc)";      \
    } while (0)

const AnalysedFootage& analysed(const Footage& footage) {
    return analysedFootage(footage, kFrames, outputRoot() + "/analysed");
}

SidecarReports readBack(const Footage& footage, Form form) {
    const AnalysedFootage& a = analysed(footage);
    return form == Form::JsonLines ? readJsonLines(a.jsonLines) : readOnvif(a.onvif, footage.fps);
}

// ---- the analyser's files ---------------------------------------------------------------------

class AnalyserFiles : public ::testing::TestWithParam<const Footage*> {};

// Both files read back whole: a report for every frame, the same objects and cells in both (ONVIF
// carries boxes as -1..1 decimals: a unit of rounding apart), ids kept across frames.
TEST_P(AnalyserFiles, ReadBackWholeAndAlike) {
    const Footage& footage = *GetParam();
    SKIP_WITHOUT(footage);
    ASSERT_TRUE(analysed(footage).error.empty()) << analysed(footage).error;
    const SidecarReports json = readBack(footage, Form::JsonLines);
    const SidecarReports onvif = readBack(footage, Form::Onvif);
    EXPECT_TRUE(json.errors.empty()) << json.errors.front();
    EXPECT_TRUE(onvif.errors.empty()) << onvif.errors.front();
    ASSERT_EQ(json.frames.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(onvif.frames.size(), static_cast<size_t>(kFrames));
    std::map<std::pair<int, int>, int> framesOfObject;
    int moving = 0;
    for (const auto& [frame, j] : json.frames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(onvif.frames.count(frame), 1u);
        const ReportedFrame& o = onvif.frames.at(frame);
        ASSERT_EQ(j.objects.size(), o.objects.size());
        for (size_t i = 0; i < j.objects.size(); ++i) {
            EXPECT_EQ(j.objects[i].classId, o.objects[i].classId);
            EXPECT_EQ(j.objects[i].objectId, o.objects[i].objectId);
            EXPECT_NEAR(j.objects[i].centerX, o.objects[i].centerX, 1);
            EXPECT_NEAR(j.objects[i].centerY, o.objects[i].centerY, 1);
            EXPECT_NEAR(j.objects[i].halfWidth, o.objects[i].halfWidth, 1);
            EXPECT_NEAR(j.objects[i].halfHeight, o.objects[i].halfHeight, 1);
            ++framesOfObject[{j.objects[i].classId, j.objects[i].objectId}];
        }
        EXPECT_EQ(j.motion.cells, o.motion.cells);
        for (uint8_t cell : j.motion.cells) moving += cell;
    }
    int followed = 0;
    for (const auto& [object, frames] : framesOfObject) followed += frames >= 20;
    EXPECT_GE(followed, 1) << "no object kept its id over 20 frames";
    EXPECT_GT(moving, 0);
}

TEST_P(AnalyserFiles, FindWhatTheFootageShows) {
    const Footage& footage = *GetParam();
    SKIP_WITHOUT(footage);
    const SidecarReports json = readBack(footage, Form::JsonLines);
    int bodies = 0, faces = 0;
    for (const auto& [frame, f] : json.frames)
        for (const ReportedObject& o : f.objects) (o.classId == INTL_CLASS_BODY ? bodies : faces)++;
    // Pedestrians on the street, the face in the other.
    if (&footage == &kStreet) {
        EXPECT_GE(bodies, kFrames);
    } else {
        EXPECT_GE(faces, kFrames / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Footage, AnalyserFiles, ::testing::Values(&kStreet, &kFace),
                         [](const ::testing::TestParamInfo<const Footage*>& info) {
                             return std::string(info.param == &kStreet ? "street" : "face");
                         });

// ---- played beside the video ------------------------------------------------------------------

class PlayedFootage : public ::testing::TestWithParam<PlayCase> {
protected:
    void SetUp() override {
        const PlayCase& c = GetParam();
        SKIP_WITHOUT(*c.footage);
        const AnalysedFootage& a = analysed(*c.footage);
        ASSERT_TRUE(a.error.empty()) << a.error;
        dir_ = freshTestDirectory(outputRoot());
        reports_ = readBack(*c.footage, c.form);
        ASSERT_TRUE(reports_.errors.empty()) << reports_.errors.front();
    }

    // Plays the analysed frames with the sidecar, saving every kSavedEvery-th frame into DIR/name.
    void play(const std::string& name, const std::vector<std::string>& more) {
        const PlayCase& c = GetParam();
        const AnalysedFootage& a = analysed(*c.footage);
        std::vector<std::string> args = {
            "--video", footagePath(*c.footage), "--metadata",
            c.form == Form::JsonLines ? a.jsonLines : a.onvif, "--width", std::to_string(c.width),
            "--height", std::to_string(c.height), "--frames", std::to_string(kFrames), "--fast",
            "--line-type", "0", "--png-every", std::to_string(kSavedEvery), dir_ + "/" + name};
        if (c.keepAspect) args.push_back("--keep-aspect");
        args.insert(args.end(), more.begin(), more.end());
        const PlayResult r =
            runPlayerProgram(c.player == Player::Kxplay ? KXPLAY_FILE : KXGTK_FILE, args, dir_);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.lastFrame, kFrames - 1) << r.output;
        EXPECT_EQ(r.output.find("skipped"), std::string::npos) << r.output;
    }

    kxpng::Image saved(const std::string& name, int frame) {
        return loadPng(sequenceFile(dir_ + "/" + name, frame));
    }

    // The picture shows the decoded frame of its number: nearer to it than to any frame beside it
    // (or as near, where the video stands still).
    void expectVideoFrame(const kxpng::Image& shown, int frame) {
        const PlayCase& c = GetParam();
        const std::vector<kxpng::Image>& decoded = firstFrames(*c.footage, kFrames);
        ASSERT_EQ(decoded.size(), static_cast<size_t>(kFrames)) << "ffmpeg could not decode";
        const double own = frameDistance(shown, c.place, decoded[static_cast<size_t>(frame)]);
        EXPECT_LE(own, 20.0) << "the video is not there";
        for (int other = std::max(0, frame - 2); other <= std::min(kFrames - 1, frame + 2); ++other)
            if (other != frame) {
                const double distance =
                    frameDistance(shown, c.place, decoded[static_cast<size_t>(other)]);
                EXPECT_LE(own, distance + 0.05) << "the picture is nearer to frame " << other;
            }
    }

    std::vector<OverlayObject> boxesOf(int frame) const {
        std::vector<OverlayObject> boxes;
        const auto found = reports_.frames.find(static_cast<uint32_t>(frame));
        if (found == reports_.frames.end()) return boxes;
        for (const ReportedObject& o : found->second.objects)
            boxes.push_back(boxOnScreen(o, GetParam().place));
        return boxes;
    }

    std::string dir_;
    SidecarReports reports_;
};

std::string describe(const OverlayObject& o) {
    return "class " + std::to_string(o.classId) + " id " + std::to_string(o.objectId) + " box " +
           std::to_string(std::lround(o.left)) + "," + std::to_string(std::lround(o.top)) + " " +
           std::to_string(std::lround(o.right)) + "," + std::to_string(std::lround(o.bottom));
}

bool sameObject(const OverlayObject& a, const OverlayObject& b) {
    return a.classId == b.classId && a.objectId == b.objectId;
}

// Drawn edges lie within 1.5 pixels of the frame's own boxes on average and none beyond 3; the
// boxes of the frames around it are not drawn where their objects have moved away, nor those of
// objects its report does not hold (complete reports, the players' default).
TEST_P(PlayedFootage, BoxesStandOnTheirOwnFrame) {
    // No motion cells over the boxes, text in the library's plain look.
    play("boxes", {"--no-motion", "--plain"});
    int measuredFrames = 0, leftOutChecked = 0, movedChecked = 0;
    for (int frame = 0; frame < kFrames; frame += kSavedEvery) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const kxpng::Image shown = saved("boxes", frame);
        ASSERT_EQ(shown.width, GetParam().width);
        ASSERT_EQ(shown.height, GetParam().height);
        expectVideoFrame(shown, frame);
        const std::vector<OverlayObject> own = boxesOf(frame);
        double sum = 0;
        int edges = 0;
        for (const OverlayObject& box : own)
            for (const EdgeMeasure& e : measureEdges(shown, box, GetParam().place)) {
                ASSERT_TRUE(e.offset.has_value()) << e.side << " edge not drawn, " << describe(box);
                EXPECT_LE(std::abs(*e.offset), 3.0) << e.side << " edge, " << describe(box);
                sum += std::abs(*e.offset);
                ++edges;
            }
        if (edges > 0) {
            EXPECT_LE(sum / edges, 1.5) << "mean distance of " << edges << " edges";
            ++measuredFrames;
        }
        for (int other = frame - kNeighbours; other <= frame + kNeighbours; ++other) {
            if (other == frame || other < 0 || other >= kFrames) continue;
            for (const OverlayObject& box : boxesOf(other)) {
                if (!sidesClearOf(box, own)) continue;
                const bool present =
                    std::any_of(own.begin(), own.end(),
                                [&](const OverlayObject& o) { return sameObject(o, box); });
                // Moved away, or not in the frame's report: gone already, or not come yet.
                (present ? movedChecked : leftOutChecked)++;
                EXPECT_LE(sideEdgeScore(shown, box), 0.2)
                    << "frame " << other << "'s " << describe(box)
                    << (present ? " drawn where it was then"
                                : ", not in the frame's report, drawn");
            }
        }
    }
    EXPECT_GE(measuredFrames, kFrames / kSavedEvery / 2);
    EXPECT_GT(leftOutChecked, 0) << "no object came or went near a saved frame";
    EXPECT_GT(movedChecked, 0) << "no object moved near a saved frame";
}

// At least 95 % of the moving cells' edges are outlined, and at most 1 % of the edges between still
// cells.
TEST_P(PlayedFootage, MovingCellsAreOutlined) {
    play("motion", {"--no-bodies", "--no-faces"});
    CellEdgeCoverage total;
    for (int frame = 0; frame < kFrames; frame += kSavedEvery) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const kxpng::Image shown = saved("motion", frame);
        const auto found = reports_.frames.find(static_cast<uint32_t>(frame));
        ASSERT_NE(found, reports_.frames.end());
        const CellEdgeCoverage c = cellEdgeCoverage(shown, found->second.motion, GetParam().place);
        if (c.movingPoints > 0) {
            EXPECT_GE(c.movingDrawn, 0.95 * c.movingPoints)
                << c.movingDrawn << " of " << c.movingPoints << " points outlined";
        }
        EXPECT_LE(c.stillDrawn, 0.01 * c.stillPoints)
            << c.stillDrawn << " of " << c.stillPoints << " points between still cells drawn";
        total.movingPoints += c.movingPoints;
        total.movingDrawn += c.movingDrawn;
    }
    EXPECT_GT(total.movingPoints, 0) << "no moving cells in the saved frames";
}

// The places: 1024 x 576 stretches the 768 x 576 street; 1280 x 720 holds it at 4:3 as 960 x 720
// between bars of 160; 1100 x 528 holds the 720 x 528 face between bars of 190.
INSTANTIATE_TEST_SUITE_P(
    Players, PlayedFootage,
    ::testing::Values(
        PlayCase{"street_kxplay_filled", &kStreet, Form::JsonLines, Player::Kxplay, 1024, 576,
                 false, {0, 0, 1024, 576}},
        PlayCase{"street_kxplay_kept_aspect", &kStreet, Form::JsonLines, Player::Kxplay, 1280, 720,
                 true, {160, 0, 960, 720}},
        PlayCase{"street_kxplay_onvif", &kStreet, Form::Onvif, Player::Kxplay, 768, 576, false,
                 {0, 0, 768, 576}},
        PlayCase{"street_kxgtk_filled", &kStreet, Form::JsonLines, Player::Kxgtk, 768, 576, false,
                 {0, 0, 768, 576}},
        PlayCase{"face_kxplay_filled", &kFace, Form::JsonLines, Player::Kxplay, 720, 528, false,
                 {0, 0, 720, 528}},
        PlayCase{"face_kxplay_kept_aspect", &kFace, Form::JsonLines, Player::Kxplay, 1100, 528,
                 true, {190, 0, 720, 528}},
        PlayCase{"face_kxgtk_kept_aspect", &kFace, Form::JsonLines, Player::Kxgtk, 1100, 528, true,
                 {190, 0, 720, 528}}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

}  // namespace
