// kxplay without an X display: it plays on an Xvfb of its own, and without Xvfb it says what to
// install. No display of the suite's is used.
#include "kxplay_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool xvfbInstalled() { return std::system("command -v Xvfb >/dev/null") == 0; }

TEST(KxplayDisplay, PlaysOnAnXServerOfItsOwnWithoutOne) {
    if (!xvfbInstalled()) GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    const std::string dir = freshOutputDir();
    const PlayResult r = runPlayerProgram(
        "env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", KXPLAY_FILE, "--width", "160",
                "--height", "90", "--frames", "3", "--fast", "--png", dir + "/last.png"},
        dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("started Xvfb on :"), std::string::npos) << r.output;
    EXPECT_EQ(loadPng(dir + "/last.png").width, 160);
}

TEST(KxplayDisplay, SaysWhatToInstallWithoutXvfb) {
    const std::string dir = freshOutputDir();
    const PlayResult r = runPlayerProgram(
        "env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "PATH=" + dir, KXPLAY_FILE, "--video",
                dir + "/clip.mp4", "--frames", "1"},
        dir);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("DISPLAY is not set"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("apt-get install xvfb"), std::string::npos) << r.output;
}

}  // namespace
