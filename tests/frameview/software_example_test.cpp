// examples/software as a host runs it: no display (DISPLAY unset), no OpenGL; 25 frames recorded
// and drawn by pixman, the last written as a PNG whose boxes are where the example puts them. Its
// labels do not change, so one conversion of each glyph page serves every frame.
#include "kx_png.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef KX_EXAMPLE_SOFTWARE
#define KX_EXAMPLE_SOFTWARE ""
#endif

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun runWithoutDisplay(const std::string& command) {
    ProgramRun run;
    FILE* pipe = popen(("env -u DISPLAY -u WAYLAND_DISPLAY " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 256> chunk;
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) run.output += chunk.data();
    run.status = pclose(pipe);
    return run;
}

bool hasColour(const kxpng::Image& image, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g,
               uint8_t b) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            if (p[0] == r && p[1] == g && p[2] == b) return true;
        }
    return false;
}

TEST(SoftwareExample, DrawsFramesWithoutDisplayOrContext) {
    if (std::string(KX_EXAMPLE_SOFTWARE).empty()) GTEST_SKIP() << "example_software not built";
    const std::string dir = freshTestDirectory(KESTRIX_BINARY_DIR "/tests/frameview/output");
    const std::string png = dir + "/frame.png";
    const ProgramRun run = runWithoutDisplay(std::string(KX_EXAMPLE_SOFTWARE) + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("25 frames of 640 x 360, 1 glyph pages converted"), std::string::npos)
        << run.output;
    kxpng::Image image;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(png, image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    // The face's box (red, 254 of 255 as every colour of 256ths), the body's (green) left and
    // right of the middle, the vehicle's (yellow) along the top.
    EXPECT_TRUE(hasColour(image, 100, 80, 300, 280, 254, 0, 0));
    EXPECT_TRUE(hasColour(image, 380, 80, 580, 280, 0, 254, 0));
    EXPECT_TRUE(hasColour(image, 300, 10, 420, 80, 254, 254, 0));
    EXPECT_TRUE(hasColour(image, 0, 300, 640, 360, 0x26, 0x26, 0x26));
}

}  // namespace
