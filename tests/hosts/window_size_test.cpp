// A window the X server cannot measure, destroyed or never made, gets nothing drawn and a log
// line. Xlib's default error handler, which ends the process, is left installed here: had the
// library asked through Xlib, this test would not return.
#include "host_scene.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(WindowSize, AWindowThatCannotBeMeasuredGetsNothingDrawnAndALogLine) {
    GlxHost host(320, 240, HostProfile::Compatibility);
    ASSERT_TRUE(host.ok()) << host.error();
    HostScene scene(120);
    for (const unsigned long window : {host.destroyedWindow(), 0x7ffffff0UL}) {
        SCOPED_TRACE(testing::Message() << "window 0x" << std::hex << window);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        LogCapture capture;
        EXPECT_EQ(scene.draw(host.display(), window), 0);
        const std::vector<std::string> lines = capture.stop();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("has no size") != std::string::npos;
        }));
        EXPECT_EQ(litCount(readPicture(320, 240, true)), 0);
    }
    // The control: the host's own window is measured and drawn into.
    EXPECT_EQ(scene.draw(host.display(), host.window()), 0);
    EXPECT_GT(litCount(readPicture(320, 240, true)), 100);
}

}  // namespace
