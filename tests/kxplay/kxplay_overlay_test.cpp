// kxplay as a program: each saved picture shows the clip's frame that mpv reports with the overlay
// the scene puts on that very frame; a held picture keeps its overlay; a late analyser's boxes
// are drawn as far as the PTS tolerance reaches.
#include "kxplay_process.h"
#include "player_expectations.h"
#include "support/picture_region.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>

namespace {

constexpr int kLastFrame = kClipFrames - 1;
// Motion cells would cover the vehicles' boxes; whole boxes give whole edges to look at. Labels
// where the library's plain look puts them, as the scene's expectations lay them out.
const std::vector<std::string> kCommon = {"--width", "640", "--height", "360", "--frames", "40",
                                          "--fast", "--no-motion", "--line-type", "0", "--plain"};

std::vector<std::string> with(const std::vector<std::string>& more) {
    std::vector<std::string> args = kCommon;
    args.insert(args.end(), more.begin(), more.end());
    return args;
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
        ASSERT_EQ(shown.width, kClipWidth);
        ASSERT_EQ(shown.height, kClipHeight);
        expectVideoFrame(shown, r.video, frame);
        expectOverlayOf(shown, clipFrames(r.video).at(static_cast<size_t>(frame)), 1000, frame);
    }
    EXPECT_FALSE(std::filesystem::exists(sequenceFile(dir_, 12)));
    EXPECT_EQ(loadPng(dir_ + "/last.png").rgb, loadPng(sequenceFile(dir_, kLastFrame)).rgb);
}

// With --keep-aspect a 4:3 clip in a 16:9 window is shown between bars, and its overlay with it:
// the picture between the bars is the clip played in a window of its own size. Plain labels:
// readable ones are kept inside the window, which the bars widen.
TEST_F(KxplayRun, KeptAspectPutsTheOverlayOnThePicture) {
    const std::vector<std::string> shortRun = {"--frames", "6", "--fast", "--no-motion",
                                               "--plain"};
    std::vector<std::string> alone = {"--width", "480", "--height", "360", "--png",
                                      dir_ + "/alone.png"};
    alone.insert(alone.end(), shortRun.begin(), shortRun.end());
    const PlayResult own = runKxplay(alone, dir_);
    ASSERT_EQ(own.exitCode, 0) << own.output;
    auto wide = [&](const std::string& name, bool keepAspect) {
        std::vector<std::string> args = {"--width", "640", "--height", "360", "--video",
                                         own.video, "--png", dir_ + "/" + name};
        args.insert(args.end(), shortRun.begin(), shortRun.end());
        if (keepAspect) args.push_back("--keep-aspect");
        const PlayResult r = runKxplay(args, dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return loadPng(dir_ + "/" + name);
    };
    const kxpng::Image picture = loadPng(dir_ + "/alone.png");
    const kxpng::Image kept = wide("kept.png", true);
    ASSERT_EQ(kept.width, 640);
    // Scaled alike, though mpv's filtering at the bars' edges may differ a little.
    EXPECT_LE(differingInside(kept, picture, 80, 0, 24), 480L * 360 / 200);
    const size_t bar = (static_cast<size_t>(359) * kept.width + 40) * 3;
    EXPECT_EQ(kept.rgb[bar] + kept.rgb[bar + 1] + kept.rgb[bar + 2], 0);
    // Stretched by default, as before.
    EXPECT_GT(differingInside(wide("stretched.png", false), picture, 80, 0, 24), 480L * 360 / 10);
}

// Readable labels by default, the library's plain look with --plain, and a style or text floor
// given on the command line over either.
TEST_F(KxplayRun, LabelsAreReadableUnlessPlainIsAsked) {
    auto picture = [&](const std::string& name, const std::vector<std::string>& look) {
        std::vector<std::string> args = {"--width", "640", "--height", "360", "--frames", "8",
                                         "--fast", "--png", dir_ + "/" + name};
        args.insert(args.end(), look.begin(), look.end());
        const PlayResult r = runKxplay(args, dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return loadPng(dir_ + "/" + name).rgb;
    };
    const auto readable = picture("readable.png", {});
    const auto plain = picture("plain.png", {"--plain"});
    EXPECT_NE(readable, plain);
    EXPECT_EQ(picture("asked.png", {"--plain", "--label-style", "127", "--min-text", "12"}),
              readable);
    EXPECT_EQ(picture("zero.png", {"--label-style", "0", "--min-text", "1"}), plain);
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
    expectOverlayOf(shown, clipFrames(held.video).at(kLastFrame), 1000, kLastFrame);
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
        expectOverlayOf(shown, clipFrames(r.video).at(kLastFrame), c.rate, *c.overlayFrame);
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
