// kxgtk without a display: GTK plays on an Xvfb the player started for it (GDK_BACKEND=x11).
#include "kxgtk_process.h"
#include "player_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(KxgtkDisplay, PlaysOnAnXServerOfItsOwnWithoutOne) {
    if (std::system("command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    const std::string dir = freshOutputDir();
    const PlayResult r = runPlayerProgram(
        "env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "GDK_BACKEND", KXGTK_FILE,
                "--width", "160", "--height", "90", "--frames", "3", "--fast", "--png",
                dir + "/last.png"},
        dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("started Xvfb on :"), std::string::npos) << r.output;
    EXPECT_EQ(loadPng(dir + "/last.png").width, 160);
}

}  // namespace
