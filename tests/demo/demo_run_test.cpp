// kxdemo as a program: its command line, and saved pictures that do not depend on how the
// analysis thread and the render loop happened to interleave.
#include "demo_process.h"
#include "support/command_line_case.h"
#include "kx_png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

kxpng::Image load(const std::string& path) {
    kxpng::Image image;
    std::string error;
    EXPECT_TRUE(kxpng::readPng(path, image, &error)) << error;
    return image;
}

class DemoCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Refused before any window is opened, so no display is needed.
TEST_P(DemoCommandLine, AnswersWithStatusAndMessage) {
    const DemoResult r = runKxdemo(GetParam().args, freshOutputDir());
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.output;
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Options, DemoCommandLine,
    ::testing::Values(
        CommandLineCase{{"--help"}, 0, "--png-every N DIR"},
        CommandLineCase{{"--width", "0"}, 2, "--width takes a whole number from 16 to 8192"},
        CommandLineCase{{"--height=9000"}, 2, "--height takes"},
        CommandLineCase{{"--frames", "12x"}, 2, "--frames takes"},
        CommandLineCase{{"--fps"}, 2, "--fps takes"},
        CommandLineCase{{"--seed", "-1"}, 2, "--seed takes"},
        CommandLineCase{{"--log", "256"}, 2, "--log takes"},
        CommandLineCase{{"--png"}, 2, "--png takes a file name"},
        CommandLineCase{{"--png-every", "0", "dir"}, 2, "--png-every takes"},
        CommandLineCase{{"--png-every", "3"}, 2, "--png-every takes"},
        CommandLineCase{{"--analysis-every", "0"}, 2,
                        "--analysis-every takes a whole number from 1 to 1000"},
        CommandLineCase{{"--interpolate=1"}, 2, "--interpolate takes no value"},
        CommandLineCase{{"--label-style", "16"}, 2, "--label-style takes a whole number from 0 to 15"},
        CommandLineCase{{"--label-style=x"}, 2, "--label-style takes"},
        CommandLineCase{{"--stats=1"}, 2, "--stats takes no value"},
        CommandLineCase{{"--write-metadata", "scene.txt"}, 2,
                        "--write-metadata takes a file name ending .jsonl, .json or .xml"},
        CommandLineCase{{"--no-such-thing"}, 2, "unknown option --no-such-thing"}));

TEST(DemoHelp, ListsExactlyTheAcceptedOptions) {
    const std::string dir = freshOutputDir();
    expectHelpListsExactlyTheAcceptedOptions(
        [&](const std::vector<std::string>& args) { return runKxdemo(args, dir); },
        kxdemoAcceptedOptions());
}

class DemoThreadedRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    }
};

// The analysis thread races the render loop; a saved frame waits for its metadata, so two runs
// save the same pixels, and a sequence frame equals the last frame saved on its own.
TEST_F(DemoThreadedRun, SavedFramesDoNotDependOnThreadTiming) {
    const std::string dir = freshOutputDir();
    const std::vector<std::string> common = {"--width", "480", "--height", "270", "--frames",
                                             "31", "--seed", "9", "--fast"};
    std::vector<std::string> first = common, second = common;
    first.insert(first.end(), {"--png", dir + "/a.png", "--png-every", "15", dir});
    second.insert(second.end(), {"--png", dir + "/b.png"});
    const DemoResult a = runKxdemo(first, dir);
    const DemoResult b = runKxdemo(second, dir);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;

    for (const char* name : {"frame-000000.png", "frame-000015.png", "frame-000030.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir + "/frame-000001.png"));
    const kxpng::Image last = load(dir + "/a.png");
    EXPECT_EQ(last.width, 480);
    EXPECT_EQ(last.height, 270);
    EXPECT_EQ(last.rgb, load(dir + "/b.png").rgb);
    EXPECT_EQ(last.rgb, load(dir + "/frame-000030.png").rgb);
    EXPECT_NE(last.rgb, load(dir + "/frame-000000.png").rgb);  // the street moved
}

// Between two reports a box stands still without the option and moves with it; either way the
// saved frame does not depend on thread timing.
TEST_F(DemoThreadedRun, AnalysisIntervalAndInterpolationChangeTheFrame) {
    const std::string dir = freshOutputDir();
    auto lastFrame = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--width", "480", "--height", "270", "--frames", "33",
                                         "--seed", "9", "--fast", "--png", dir + "/" + name};
        args.insert(args.end(), extra.begin(), extra.end());
        const DemoResult r = runKxdemo(args, dir);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return load(dir + "/" + name).rgb;
    };
    const auto everyFrame = lastFrame("every.png", {});
    const auto everyFifth = lastFrame("fifth.png", {"--analysis-every", "5"});
    const auto interpolated = lastFrame("moved.png", {"--analysis-every", "5", "--interpolate"});
    EXPECT_NE(everyFifth, everyFrame);
    EXPECT_NE(interpolated, everyFifth);
    EXPECT_EQ(lastFrame("moved2.png", {"--interpolate", "--analysis-every", "5"}), interpolated);
}

// Each switch changes the picture, and the stats line is drawn into it by the library.
TEST_F(DemoThreadedRun, LabelStyleAndStatsReachThePicture) {
    const std::string dir = freshOutputDir();
    const std::vector<std::string> common = {"--width", "480", "--height", "270", "--frames",
                                             "8", "--seed", "109", "--fast", "--png"};
    std::vector<kxpng::Image> pictures;
    for (const std::vector<std::string>& extra :
         std::vector<std::vector<std::string>>{{}, {"--label-style", "3"}, {"--stats"}}) {
        std::vector<std::string> args = common;
        args.push_back(dir + "/p.png");
        args.insert(args.end(), extra.begin(), extra.end());
        const DemoResult r = runKxdemo(args, dir);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        pictures.push_back(load(dir + "/p.png"));
    }
    EXPECT_NE(pictures[1].rgb, pictures[0].rgb) << "--label-style";
    EXPECT_NE(pictures[2].rgb, pictures[0].rgb) << "--stats";
    // The line lies along the top: the rest of the picture is the same.
    const size_t row = static_cast<size_t>(pictures[0].width) * 3;
    const size_t below = 40 * row;
    EXPECT_TRUE(std::equal(pictures[0].rgb.begin() + below, pictures[0].rgb.end(),
                           pictures[2].rgb.begin() + below));
}

TEST_F(DemoThreadedRun, LogOptionReachesTheLibrary) {
    const DemoResult r = runKxdemo({"--frames", "3", "--fast", "--log", "3"}, freshOutputDir());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[KXLIB] "), std::string::npos) << r.output;
}

}  // namespace
