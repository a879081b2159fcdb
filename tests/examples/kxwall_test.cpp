// kxwall, a camera wall of QOpenGLWidget tiles, each with its own context and port: the picture
// of the whole wall shows in every tile the boxes of that tile's own scene, at the tile's size,
// over the street or over the frame of the video that libmpv shows in the tile.
#include "child_process.h"
#include "private_servers.h"

#include "kx_png.h"
#include "kx_scene.h"
#include "picture_checks.h"
#include "player_process.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdlib.h>

namespace {

#ifndef KXWALL_FILE
#define KXWALL_FILE ""
#endif

constexpr int kTileWidth = 480, kTileHeight = 270, kGap = 2, kFrames = 10;
constexpr uint32_t kSeed = 7;

struct WallCase {
    const char* name;
    int side;
    bool video;      // tiles play a clip of ffmpeg's test pattern instead of the street
    bool letterbox;  // the street in 4:3 between bars, its rectangle told to each tile's port
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

kxpng::Image tileOf(const kxpng::Image& wall, int index, int side) {
    kxpng::Image tile;
    tile.width = kTileWidth;
    tile.height = kTileHeight;
    const int left = index % side * (kTileWidth + kGap), top = index / side * (kTileHeight + kGap);
    for (int y = 0; y < kTileHeight; ++y) {
        const auto row = wall.rgb.begin() + ((top + y) * wall.width + left) * 3;
        tile.rgb.insert(tile.rgb.end(), row, row + kTileWidth * 3);
    }
    return tile;
}

std::string makeClip(const std::string& dir) {
    const std::string clip = dir + "/clip.mp4";
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=" +
                                std::to_string(kTileWidth) + "x" + std::to_string(kTileHeight) +
                                ":rate=25 -frames:v 20 -pix_fmt yuv420p '" + clip + "'";
    return std::system(command.c_str()) == 0 ? clip : "";
}

struct WallRun {
    int status;
    std::string output;
};

// kxwall run to its end with the display variables given, in a runtime folder of its own.
WallRun runWall(const std::vector<std::string>& args, Environment display) {
    char runtime[] = "/tmp/kestrix-run-XXXXXX";
    if (mkdtemp(runtime) == nullptr) return {-1, "no runtime folder"};
    const char* asan = std::getenv("ASAN_OPTIONS");
    display["XDG_RUNTIME_DIR"] = runtime;
    // As for the examples: the toolkit's leaks and libxkbcommon's strndup.
    display["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan ? ":" : "") +
                              "detect_leaks=0:strict_string_checks=0";
    ChildProcess wall(KXWALL_FILE, args, display);
    const int status = wall.waitForExit(60);
    std::filesystem::remove_all(runtime);
    return {status, wall.output()};
}

class Kxwall : public ::testing::TestWithParam<WallCase> {};

TEST_P(Kxwall, EveryTileShowsItsOwnScene) {
    if (*KXWALL_FILE == '\0') GTEST_SKIP() << "Qt 6 was not found at build time";
    const WallCase& c = GetParam();
    const std::string dir = freshTestDirectory(KX_EXAMPLES_OUTPUT_DIR);
    const std::string png = dir + "/wall.png";
    // Plain labels: the readable default lays plates over the edges of boxes beside them.
    std::vector<std::string> args = {"--tiles", std::to_string(c.side), "--frames",
                                     std::to_string(kFrames), "--fast", "--seed",
                                     std::to_string(kSeed), "--line-type", "0", "--no-motion",
                                     "--plain", "--png", png};
    if (c.letterbox) args.push_back("--letterbox");
    const std::string clip = c.video ? makeClip(dir) : "";
    if (c.video) {
        ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
        args.insert(args.end(), {"--video", clip});
    }
    PrivateXServer x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const WallRun wall = runWall(args, {{"DISPLAY", x.display()}});
    ASSERT_EQ(wall.status, 0) << wall.output;

    kxpng::Image picture;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(png, picture, &error)) << error;
    ASSERT_EQ(picture.width, c.side * kTileWidth + (c.side - 1) * kGap);
    ASSERT_EQ(picture.height, c.side * kTileHeight + (c.side - 1) * kGap);
    for (int i = 0; i < c.side * c.side; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const kxpng::Image tile = tileOf(picture, i, c.side);
        if (c.video) {
            const auto& decoded = decodedFrames(clip, kTileWidth, kTileHeight);
            ASSERT_FALSE(decoded.empty());
            EXPECT_EQ(closestFrame(tile, decoded, 0, static_cast<int>(decoded.size()) - 1),
                      kFrames - 1);
        }
        const kxscene::Scene scene(kSeed + static_cast<uint32_t>(i));
        // Between bars, the boxes are those of a tile of the picture's size, moved onto it.
        const int pictureWidth = c.letterbox ? kTileHeight * 4 / 3 : kTileWidth;
        const float barWidth = static_cast<float>(kTileWidth - pictureWidth) / 2;
        auto objects = overlayAt(scene, kFrames - 1, pictureWidth, kTileHeight);
        ASSERT_FALSE(objects.empty());
        for (OverlayObject& o : objects) {
            o.left += barWidth, o.right += barWidth;
            o.labelLeft += barWidth, o.labelRight += barWidth;
            EXPECT_GE(sideEdgeScore(tile, o), 0.9) << "object " << o.classId << "/" << o.objectId;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walls, Kxwall,
                         ::testing::Values(WallCase{"street_3x3", 3, false, false},
                                           WallCase{"video_2x2", 2, true, false},
                                           WallCase{"letterbox_2x2", 2, false, true}),
                         [](const ::testing::TestParamInfo<WallCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a display the wall plays on an Xvfb it started itself, its toolkit told to use it.
TEST(KxwallDisplay, PlaysOnAnXServerOfItsOwnWithoutOne) {
    if (*KXWALL_FILE == '\0') GTEST_SKIP() << "Qt 6 was not found at build time";
    if (programOnPath("Xvfb").empty()) GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    const std::string dir = freshTestDirectory(KX_EXAMPLES_OUTPUT_DIR);
    const WallRun wall =
        runWall({"--tiles", "1", "--frames", "3", "--fast", "--png", dir + "/wall.png"},
                {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    ASSERT_EQ(wall.status, 0) << wall.output;
    EXPECT_NE(wall.output.find("started Xvfb on :"), std::string::npos) << wall.output;
    kxpng::Image picture;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(dir + "/wall.png", picture, &error)) << error;
    EXPECT_EQ(picture.width, kTileWidth);
}

}  // namespace
