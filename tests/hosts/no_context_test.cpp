// A draw on a thread with no GL context current, GLX or EGL, draws nothing, returns 0 and says
// so in the log: no GL call is made, so neither the GL loader nor the driver can end the host.
#include "host_scene.h"
#include "support/log_capture.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

bool logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(NoContext, DrawsNothingReturnsZeroAndLogsALine) {
    GlxHost host(320, 240, HostProfile::Compatibility);
    ASSERT_TRUE(host.ok()) << host.error();
    host.release();
    HostScene scene(80);
    struct Target {
        const char* name;
        void* display;
        unsigned long window;
    };
    for (const Target& target : {Target{"window", host.display(), host.window()},
                                 Target{"no window", nullptr, 0}}) {
        SCOPED_TRACE(target.name);
        std::vector<std::string> lines;
        int drawn = -1, setUp = -1;
        // A thread of its own has had no context made current, by anyone.
        std::thread([&] {
            LogCapture capture;
            drawn = scene.draw(target.display, target.window);
            setUp = KX_Draw(80, target.display, target.window, 0);
            lines = capture.stop();
        }).join();
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(setUp, 0);
        EXPECT_TRUE(logged(lines, "no OpenGL context is current"));
    }
}

}  // namespace
