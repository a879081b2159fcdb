// kxdemo as a program: its command line, and saved pictures that do not depend on how the
// analysis thread and the render loop happened to interleave.
#include "demo_process.h"
#include "support/command_line_case.h"
#include "support/picture_region.h"
#include "kx_png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
        CommandLineCase{{"--label-style", "128"}, 2,
                        "--label-style takes a whole number from 0 to 127"},
        CommandLineCase{{"--label-style=x"}, 2, "--label-style takes"},
        CommandLineCase{{"--stats=1"}, 2, "--stats takes no value"},
        CommandLineCase{{"--write-metadata", "scene.txt"}, 2,
                        "--write-metadata takes a file name ending .jsonl, .json or .xml"},
        CommandLineCase{{"--text-scale", "24"}, 2,
                        "--text-scale takes a whole number from 25 to 400"},
        CommandLineCase{{"--min-text", "0"}, 2, "--min-text takes a whole number from 1 to 1000"},
        CommandLineCase{{"--video-rect", "1,2,3"}, 2, "--video-rect takes X,Y,W,H"},
        CommandLineCase{{"--video-rect", "1,2,3,4,5"}, 2, "--video-rect takes"},
        CommandLineCase{{"--video-rect", "1,2,0,4"}, 2, "--video-rect takes"},
        CommandLineCase{{"--video-rect", "1,2,3,-4"}, 2, "--video-rect takes"},
        CommandLineCase{{"--video-rect", "1,,3,4"}, 2, "--video-rect takes"},
        CommandLineCase{{"--letterbox=1"}, 2, "--letterbox takes no value"},
        CommandLineCase{{"--objects-only=1"}, 2, "--objects-only takes no value"},
        CommandLineCase{{"--no-such-thing"}, 2, "unknown option --no-such-thing"}));

TEST(DemoHelp, ListsExactlyTheAcceptedOptions) {
    const std::string dir = freshOutputDir();
    std::vector<AcceptedOption> accepted = kxdemoAcceptedOptions();
    accepted.push_back({"--objects-only", {}});  // the demo's own, not the other hosts'
    expectHelpListsExactlyTheAcceptedOptions(
        [&](const std::vector<std::string>& args) { return runKxdemo(args, dir); }, accepted);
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

// A picture drawn into a rectangle of a larger window is the picture of a window of the
// rectangle's size, moved: street, boxes and text alike, wherever the rectangle lies.
struct PictureRectCase {
    const char* name;
    std::vector<std::string> placement;  // the rectangle's options
    int windowWidth, windowHeight;
    int x, y, width, height;  // the rectangle they give
};

void PrintTo(const PictureRectCase& c, std::ostream* os) { *os << c.name; }

class DemoPictureRect : public DemoThreadedRun,
                        public ::testing::WithParamInterface<PictureRectCase> {};

kxpng::Image savedFrame(const std::string& dir, const std::string& name, int width, int height,
                        const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--width",  std::to_string(width),
                                     "--height", std::to_string(height),
                                     "--frames", "6", "--seed", "9", "--fast",
                                     "--label-style", "3", "--png", dir + "/" + name};
    args.insert(args.end(), extra.begin(), extra.end());
    const DemoResult r = runKxdemo(args, dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return load(dir + "/" + name);
}

TEST_P(DemoPictureRect, DrawsWhatAWindowOfItsSizeDraws) {
    const PictureRectCase& c = GetParam();
    const std::string dir = freshOutputDir();
    const kxpng::Image placed =
        savedFrame(dir, "placed.png", c.windowWidth, c.windowHeight, c.placement);
    const kxpng::Image alone = savedFrame(dir, "alone.png", c.width, c.height, {});
    ASSERT_EQ(placed.width, c.windowWidth);
    // Edges of shapes painted at an offset may round the other way: a few pixels in a thousand.
    const long inside = static_cast<long>(c.width) * c.height;
    EXPECT_LE(differingInside(placed, alone, c.x, c.y), inside / 500) << c.name;
    // A black bar where the window is wide of the rectangle, away from the labels beside boxes.
    if (c.x > 0) {
        const size_t p = (static_cast<size_t>(c.windowHeight - 1) * placed.width + c.x / 2) * 3;
        EXPECT_EQ(placed.rgb[p] + placed.rgb[p + 1] + placed.rgb[p + 2], 0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, DemoPictureRect,
    ::testing::Values(
        PictureRectCase{"letterbox", {"--letterbox"}, 480, 270, 60, 0, 360, 270},
        PictureRectCase{"inside", {"--video-rect", "100,30,320,200"}, 480, 270, 100, 30, 320, 200},
        PictureRectCase{"partly outside, odd", {"--video-rect", "-41,17,333,251"}, 480, 270, -41,
                        17, 333, 251},
        PictureRectCase{"rect wins over letterbox", {"--letterbox", "--video-rect", "7,9,301,211"},
                        480, 270, 7, 9, 301, 211}),
    [](const ::testing::TestParamInfo<PictureRectCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Pixels the overlay changed: those that differ from the street drawn without any overlay.
long overlayPixels(const kxpng::Image& picture, const kxpng::Image& street) {
    return differingInside(picture, street, 0, 0);
}

// A text floor above the tile's text size and a larger scale make the text bigger; a floor
// below it and a scale of 100 leave every pixel as it was.
TEST_F(DemoThreadedRun, TextScaleAndFloorSizeTheText) {
    const std::string dir = freshOutputDir();
    auto tile = [&](const std::string& name, std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--no-motion"});
        return savedFrame(dir, name, 480, 270, extra);
    };
    const kxpng::Image street =
        tile("street.png", {"--no-faces", "--no-vehicles", "--no-bodies", "--no-goods"});
    const kxpng::Image plain = tile("plain.png", {});
    EXPECT_EQ(tile("floor1.png", {"--min-text", "1"}).rgb, plain.rgb);
    EXPECT_EQ(tile("scale100.png", {"--text-scale", "100"}).rgb, plain.rgb);
    const long plainText = overlayPixels(plain, street);
    EXPECT_GT(overlayPixels(tile("floor11.png", {"--min-text", "11"}), street), plainText * 5 / 4);
    EXPECT_GT(overlayPixels(tile("scale200.png", {"--text-scale", "200"}), street),
              plainText * 5 / 4);
    EXPECT_LT(overlayPixels(tile("scale50.png", {"--text-scale", "50"}), street), plainText);
}

TEST_F(DemoThreadedRun, LogOptionReachesTheLibrary) {
    const DemoResult r = runKxdemo({"--frames", "3", "--fast", "--log", "3"}, freshOutputDir());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[KXLIB] "), std::string::npos) << r.output;
}

}  // namespace
