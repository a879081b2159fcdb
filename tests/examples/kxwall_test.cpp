// kxwall, a camera wall of QOpenGLWidget tiles, each with its own context and port: the picture
// of the whole wall shows in every tile the boxes of that tile's own scene, at the tile's size.
#include "child_process.h"
#include "private_servers.h"

#include "kx_png.h"
#include "kx_scene.h"
#include "picture_checks.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

namespace {

#ifndef KXWALL_FILE
#define KXWALL_FILE ""
#endif

constexpr int kTileWidth = 480, kTileHeight = 270, kGap = 2, kSide = 3, kFrames = 6;

kxpng::Image tileOf(const kxpng::Image& wall, int index) {
    kxpng::Image tile;
    tile.width = kTileWidth;
    tile.height = kTileHeight;
    const int left = index % kSide * (kTileWidth + kGap), top = index / kSide * (kTileHeight + kGap);
    for (int y = 0; y < kTileHeight; ++y) {
        const auto row = wall.rgb.begin() + ((top + y) * wall.width + left) * 3;
        tile.rgb.insert(tile.rgb.end(), row, row + kTileWidth * 3);
    }
    return tile;
}

TEST(Kxwall, EveryTileShowsItsOwnScene) {
    if (*KXWALL_FILE == '\0') GTEST_SKIP() << "Qt 6 was not found at build time";
    const std::string dir = freshTestDirectory(KX_EXAMPLES_OUTPUT_DIR);
    char runtime[] = "/tmp/kestrix-run-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    PrivateXServer x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string png = dir + "/wall.png";
    const char* asan = std::getenv("ASAN_OPTIONS");
    ChildProcess wall(KXWALL_FILE,
                      {"--tiles", std::to_string(kSide), "--frames", std::to_string(kFrames),
                       "--fast", "--seed", "7", "--line-type", "0", "--no-motion", "--png", png},
                      {{"DISPLAY", x.display()},
                       {"XDG_RUNTIME_DIR", runtime},
                       // As for the examples: the toolkit's leaks and libxkbcommon's strndup.
                       {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan ? ":" : "") +
                                            "detect_leaks=0:strict_string_checks=0"}});
    const int status = wall.waitForExit(60);
    std::filesystem::remove_all(runtime);
    ASSERT_EQ(status, 0) << wall.output();

    kxpng::Image picture;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(png, picture, &error)) << error;
    ASSERT_EQ(picture.width, kSide * kTileWidth + (kSide - 1) * kGap);
    ASSERT_EQ(picture.height, kSide * kTileHeight + (kSide - 1) * kGap);
    for (int i = 0; i < kSide * kSide; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const kxscene::Scene scene(7 + static_cast<uint32_t>(i));
        const kxpng::Image tile = tileOf(picture, i);
        const auto objects = overlayAt(scene, kFrames - 1, kTileWidth, kTileHeight);
        ASSERT_FALSE(objects.empty());
        for (const OverlayObject& o : objects)
            EXPECT_GE(sideEdgeScore(tile, o), 0.9) << "object " << o.classId << "/" << o.objectId;
    }
}

}  // namespace
