// kxplay as a program: each saved picture shows the clip's frame that mpv reports with the overlay
// the scene puts on that very frame; a held picture keeps its overlay; a late analyser's boxes
// are drawn as far as the PTS tolerance reaches.
#include "kxplay_process.h"
#include "picture_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr int kLastFrame = 39;
// Motion cells would cover the vehicles' boxes; whole boxes give whole edges to look at.
const std::vector<std::string> kCommon = {"--width", "640", "--height", "360", "--frames", "40",
                                          "--fast", "--no-motion", "--line-type", "0"};
// Neighbouring frames whose boxes are looked for, and not found, where objects have moved.
constexpr int kNeighbour = 3;

std::vector<std::string> with(const std::vector<std::string>& more) {
    std::vector<std::string> args = kCommon;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string sequenceFile(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return dir + name;
}

const std::vector<kxpng::Image>& clip(const std::string& video) {
    return decodedFrames(video, kWidth, kHeight);
}

// The picture shows the clip's frame `frame`, decoded by ffmpeg, and not one next to it.
void expectVideoFrame(const kxpng::Image& shown, const std::string& video, int frame) {
    const std::vector<kxpng::Image>& decoded = clip(video);
    ASSERT_EQ(decoded.size(), 40u) << "ffmpeg could not decode " << video;
    EXPECT_EQ(closestFrame(shown, decoded, frame - 3, frame + 3), frame);
    EXPECT_LE(movingBandDistance(shown, decoded[static_cast<size_t>(frame)]), 8)
        << "the video is not there";
}

const OverlayObject* sameObject(const std::vector<OverlayObject>& objects, const OverlayObject& o) {
    for (const OverlayObject& candidate : objects)
        if (candidate.classId == o.classId && candidate.objectId == o.objectId) return &candidate;
    return nullptr;
}

// Whether both side edges of the object lie far enough from where they are in `now` for the
// edge test to tell the two apart (lines 3 wide, looked for 2 either side).
bool movedAway(const OverlayObject& o, const std::vector<OverlayObject>& now) {
    const OverlayObject* same = sameObject(now, o);
    return same != nullptr && std::abs(same->left - o.left) >= 6 &&
           std::abs(same->right - o.right) >= 6;
}

std::string describe(const OverlayObject& o) {
    return "class " + std::to_string(o.classId) + " box " + std::to_string(int(o.left)) + "," +
           std::to_string(int(o.top)) + " " + std::to_string(int(o.right)) + "," +
           std::to_string(int(o.bottom));
}

// Every object the scene reports for `frame` has its box drawn where the scene puts it, and its
// label column next to it; the moving ones are not drawn where they were or will be.
void expectOverlayOf(const kxpng::Image& shown, const kxpng::Image& video, uint32_t rate,
                     int frame) {
    const kxscene::Scene scene(1, 25, rate);
    const std::vector<OverlayObject> objects = overlayAt(scene, frame, kWidth, kHeight);
    ASSERT_FALSE(objects.empty());
    for (const OverlayObject& o : objects) {
        EXPECT_GE(sideEdgeScore(shown, o), 0.9) << describe(o);
        if (wholeInside(shown, o) && labelContrasts(video, o)) {
            EXPECT_GE(labelPixels(shown, video, o), 4) << describe(o);
        }
    }
    for (int other : {frame - kNeighbour, frame + kNeighbour})
        for (const OverlayObject& o : overlayAt(scene, other, kWidth, kHeight))
            if (movedAway(o, objects) && wholeInside(shown, o)) {
                EXPECT_LE(sideEdgeScore(shown, o), 0.2) << "frame " << other << " " << describe(o);
            }
}

void expectNoOverlay(const kxpng::Image& shown, int frame) {
    const kxscene::Scene scene(1, 25, 1000);
    for (const OverlayObject& o : overlayAt(scene, frame, kWidth, kHeight))
        EXPECT_LE(sideEdgeScore(shown, o), 0.2) << describe(o);
}

class KxplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        dir_ = freshOutputDir();
    }
    PlayResult play(const std::vector<std::string>& more) {
        PlayResult r = runKxplay(with(more), dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.lastFrame, kLastFrame) << r.output;
        return r;
    }
    std::string dir_;
};

TEST_F(KxplayRun, SavedFramesShowTheClipFrameWithItsOverlay) {
    const PlayResult r = play({"--png", dir_ + "/last.png", "--png-every", "13", dir_});
    for (int frame : {0, 13, 26, 39}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const kxpng::Image shown = loadPng(sequenceFile(dir_, frame));
        ASSERT_EQ(shown.width, kWidth);
        ASSERT_EQ(shown.height, kHeight);
        expectVideoFrame(shown, r.video, frame);
        expectOverlayOf(shown, clip(r.video).at(static_cast<size_t>(frame)), 1000, frame);
    }
    EXPECT_FALSE(std::filesystem::exists(sequenceFile(dir_, 12)));
    EXPECT_EQ(loadPng(dir_ + "/last.png").rgb, loadPng(sequenceFile(dir_, kLastFrame)).rgb);
}

TEST_F(KxplayRun, MissingVideoIsRefused) {
    const PlayResult r = runKxplay(with({"--video", dir_ + "/none.mp4"}), dir_);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("none.mp4"), std::string::npos) << r.output;
}

// A held picture: mpv draws the same frame again and again, the player passes the same frame
// number and PTS each time while the analyser runs on to its lead, and the overlay stays that of
// the frame held, also when playing goes on afterwards.
class KxplayPause : public KxplayRun, public ::testing::WithParamInterface<int> {};

TEST_P(KxplayPause, HeldFrameKeepsItsOverlay) {
    const std::string pauseAt = std::to_string(GetParam());
    const PlayResult held = play({"--pause-at", pauseAt, "--pause-draws", "25", "--png",
                                  dir_ + "/held.png", "--png-every", "1", dir_ + "/seq"});
    const PlayResult plain = play({"--png", dir_ + "/plain.png"});
    const kxpng::Image shown = loadPng(dir_ + "/held.png");
    EXPECT_EQ(shown.rgb, loadPng(dir_ + "/plain.png").rgb);
    expectVideoFrame(shown, held.video, kLastFrame);
    expectOverlayOf(shown, clip(held.video).at(kLastFrame), 1000, kLastFrame);
    const kxpng::Image atPause = loadPng(sequenceFile(dir_ + "/seq", GetParam()));
    expectVideoFrame(atPause, held.video, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AtFrame, KxplayPause, ::testing::Values(kLastFrame, 20));

struct LateCase {
    const char* name;
    std::vector<std::string> args;
    uint32_t rate;
    std::optional<int> overlayFrame;  // whose boxes the last frame shows, if any
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class KxplayClock : public KxplayRun, public ::testing::WithParamInterface<LateCase> {};

// The last frame's picture with the analyser ahead or late, on a millisecond or a 90 kHz clock.
TEST_P(KxplayClock, LastFrameShowsTheReportsWithinTheTolerance) {
    const LateCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--png", dir_ + "/last.png"});
    const PlayResult r = play(args);
    const kxpng::Image shown = loadPng(dir_ + "/last.png");
    expectVideoFrame(shown, r.video, kLastFrame);
    if (c.overlayFrame)
        expectOverlayOf(shown, clip(r.video).at(kLastFrame), c.rate, *c.overlayFrame);
    else
        expectNoOverlay(shown, kLastFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Analysers, KxplayClock,
    ::testing::Values(LateCase{"ms_3_late", {"--metadata-lag", "3"}, 1000, kLastFrame - 3},
                      LateCase{"ms_7_late", {"--metadata-lag", "7"}, 1000, std::nullopt},
                      LateCase{"mpeg_ahead", {"--pts-rate", "90000"}, 90000, kLastFrame},
                      LateCase{"mpeg_1_late", {"--pts-rate", "90000", "--metadata-lag", "1"},
                               90000, std::nullopt}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

}  // namespace
