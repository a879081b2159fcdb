// kxgtk as a program, on GTK's desktop OpenGL context and on OpenGL ES: each saved picture, read
// back from the GL area's framebuffer, shows the clip's frame that mpv reports, the right way up,
// with the overlay the scene puts on that very frame.
#include "kxgtk_process.h"
#include "player_expectations.h"
#include "support/picture_region.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <cstdlib>
#include <regex>

namespace {

constexpr int kLastFrame = kClipFrames - 1;
// As the kxplay tests play it: whole boxes, no motion cells over them, plain labels.
const std::vector<std::string> kCommon = {"--width", "640", "--height", "360", "--frames", "40",
                                          "--fast", "--no-motion", "--line-type", "0", "--plain"};

struct Context {
    const char* name;
    std::vector<std::string> args;
    bool es;  // the version kxgtk reports is OpenGL ES's
};

void PrintTo(const Context& c, std::ostream* os) { *os << c.name; }

// The context kxgtk reports on its first line ("kxgtk: 4.5 (Core Profile) Mesa ...").
std::string contextOf(const PlayResult& r) {
    static const std::regex first(R"(kxgtk: ([^\n]*OpenGL[^\n]*|\d+\.\d+[^\n]*))");
    std::smatch m;
    return std::regex_search(r.output, m, first) ? m[1].str() : std::string("an unknown context");
}

class KxgtkRun : public ::testing::TestWithParam<Context> {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        dir_ = freshOutputDir();
    }
    PlayResult play(const std::vector<std::string>& more) {
        std::vector<std::string> args = kCommon;
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        args.insert(args.end(), more.begin(), more.end());
        PlayResult r = runKxgtk(args, dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.lastFrame, kLastFrame) << r.output;
        EXPECT_EQ(contextOf(r).find("OpenGL ES") != std::string::npos, GetParam().es) << r.output;
        return r;
    }
    std::string dir_;
};

TEST_P(KxgtkRun, SavedFramesShowTheClipFrame) {
    const PlayResult r = play({"--png", dir_ + "/last.png", "--png-every", "13", dir_});
    for (int frame : {0, 13, 26, 39}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const kxpng::Image shown = loadPng(sequenceFile(dir_, frame));
        ASSERT_EQ(shown.width, kClipWidth);
        ASSERT_EQ(shown.height, kClipHeight);
        expectVideoFrame(shown, r.video, frame);
    }
    EXPECT_FALSE(std::filesystem::exists(sequenceFile(dir_, 12)));
    EXPECT_EQ(loadPng(dir_ + "/last.png").rgb, loadPng(sequenceFile(dir_, kLastFrame)).rgb);
}

TEST_P(KxgtkRun, SavedFramesShowTheOverlayOfTheirFrame) {
    const PlayResult r = play({"--png-every", "13", dir_});
    for (int frame : {0, 13, 26, 39}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const kxpng::Image shown = loadPng(sequenceFile(dir_, frame));
        expectOverlayOf(shown, clipFrames(r.video).at(static_cast<size_t>(frame)), 1000, frame);
    }
}

// The schedule holds a frame for several draws, then steps on to the next frame, not past it.
TEST_P(KxgtkRun, PlayingGoesOnAfterAHeldFrame) {
    const PlayResult r =
        play({"--pause-at", "20", "--pause-draws", "5", "--png-every", "1", dir_ + "/seq"});
    for (int frame : {19, 20, 21, kLastFrame}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        expectVideoFrame(loadPng(sequenceFile(dir_ + "/seq", frame)), r.video, frame);
    }
}

// A 4:3 clip in a 16:9 area with --keep-aspect: between mpv's bars, the picture and overlay of
// the clip played in an area of its own size. Plain labels: readable ones are kept inside the
// area, which the bars widen.
TEST_P(KxgtkRun, KeptAspectPutsTheOverlayOnThePicture) {
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--frames", "6", "--fast", "--no-motion", "--plain"});
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        PlayResult r = runKxgtk(args, dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r;
    };
    const PlayResult own = run({"--width", "480", "--height", "360", "--png", dir_ + "/alone.png"});
    run({"--width", "640", "--height", "360", "--video", own.video, "--keep-aspect", "--png",
         dir_ + "/kept.png"});
    const kxpng::Image kept = loadPng(dir_ + "/kept.png");
    ASSERT_EQ(kept.width, 640);
    EXPECT_LE(differingInside(kept, loadPng(dir_ + "/alone.png"), 80, 0, 24), 480L * 360 / 200);
    const size_t bar = (static_cast<size_t>(359) * kept.width + 40) * 3;
    EXPECT_EQ(kept.rgb[bar] + kept.rgb[bar + 1] + kept.rgb[bar + 2], 0);
}

// Clicks while frame 3 is held name the object under the pointer, or none; q then closes the
// window, so the frame is held however long the clicks take to come. On an X server of the
// test's own, so that no other test's window takes the clicks; Xvfb picks its display number
// itself (-displayfd), as xvfb-run -a cannot do safely beside other runs.
TEST_P(KxgtkRun, ClickNamesTheObjectUnderIt) {
    if (std::system("command -v xdotool Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "needs xdotool and Xvfb (scripts/bootstrap installs them)";
    std::string player = std::string("'") + KXGTK_FILE +
                         "' --width 640 --height 360 --frames 6 --no-motion --pause-at 3 "
                         "--pause-draws 100000 --png-every 1 seq";
    for (const std::string& a : GetParam().args) player += " " + a;
    const std::string script =
        "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display >/dev/null 2>&1 & x=$!; "
        "until grep -q '^[0-9]' display 2>/dev/null || ! kill -0 $x; do sleep 0.05; done; "
        "export DISPLAY=:$(head -n 1 display); " +
        player + " & pid=$!; "
                 "until [ -e seq/frame-000003.png ] || ! kill -0 $pid; do sleep 0.05; done; "
                 "w=$(xdotool search --sync --onlyvisible --name '^kxgtk$' | head -n 1); "
                 "xdotool mousemove --window $w 258 125 click 1 mousemove --window $w 20 20 "
                 "click 1 key --window $w q; wait $pid; status=$?; kill $x; exit $status";
    const PlayResult r = runPlayerProgram("sh", {"-c", script}, dir_);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A pedestrian of the scene stands there in frame 3.
    const std::regex pedestrian(R"(kxgtk: object \d+ \(class 80\) at 258,125)");
    EXPECT_TRUE(std::regex_search(r.output, pedestrian)) << r.output;
    EXPECT_NE(r.output.find("kxgtk: no object at 20,20"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Contexts, KxgtkRun,
                         ::testing::Values(Context{"desktop", {}, false},
                                           Context{"gles", {"--gles"}, true}),
                         [](const ::testing::TestParamInfo<Context>& info) {
                             return std::string(info.param.name);
                         });

TEST(KxgtkRefusal, MissingVideoIsRefused) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const std::string dir = freshOutputDir();
    const PlayResult r = runKxgtk({"--video", dir + "/none.mp4"}, dir);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("none.mp4"), std::string::npos) << r.output;
}

}  // namespace
