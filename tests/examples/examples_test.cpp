// Every toolkit example run as a user would, on a display server of the test's own: the overlay
// of its last frame stands where its analyser put the boxes, at the window's pixel size (also
// scaled by 2), and what the toolkit shows on screen is the very picture it reads back.
#include "child_process.h"
#include "overlay_boxes.h"
#include "private_servers.h"
#include "screen_grab.h"

#include "kx_png.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <ostream>
#include <thread>

namespace {

#ifndef KX_EXAMPLE_SDL2
#define KX_EXAMPLE_SDL2 ""
#endif
#ifndef KX_EXAMPLE_GLFW
#define KX_EXAMPLE_GLFW ""
#endif
#ifndef KX_EXAMPLE_QT_WIDGET
#define KX_EXAMPLE_QT_WIDGET ""
#endif
#ifndef KX_EXAMPLE_QT_QUICK
#define KX_EXAMPLE_QT_QUICK ""
#endif
#ifndef KX_EXAMPLE_GTK4
#define KX_EXAMPLE_GTK4 ""
#endif

enum class Server { X11, Wayland };

struct ExampleCase {
    const char* name;
    const char* program;  // empty when its toolkit was not found at build time
    std::vector<std::string> args;
    Environment env;
    int scale;
    Server server;
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

// The boxes every example's analyser reports (analysis space), by colour.
struct ReportedBox {
    uint32_t rgb;
    int left, top, right, bottom;
};
constexpr ReportedBox kBoxes[] = {{0xFF0000, 1024, 2048, 3072, 6144},   // the face
                                  {0x00FF00, 4608, 2048, 6656, 6144}};  // the person
// Eight frames: the last one's 16-bit PTS has wrapped past 0.
const std::vector<std::string> kRun = {"--frames", "8"};

class Example : public ::testing::TestWithParam<ExampleCase> {
protected:
    void SetUp() override {
        if (*GetParam().program == '\0') GTEST_SKIP() << "its toolkit was not found at build time";
        dir_ = freshTestDirectory(KX_EXAMPLES_OUTPUT_DIR);
        // Short: a Wayland socket's path must fit in 108 bytes. mkdtemp makes it private (0700).
        char runtime[] = "/tmp/kestrix-run-XXXXXX";
        ASSERT_NE(mkdtemp(runtime), nullptr);
        runtime_ = runtime;
    }
    void TearDown() override {
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    }

    // Toolkits keep allocations until exit that LeakSanitizer would report as the example's (the
    // library's own are the lifetime tests' to find), and Qt's keyboard set-up (libxkbcommon)
    // strndup()s names from buffers that strict string checks take for unterminated.
    Environment environment() const {
        Environment env = GetParam().env;
        const char* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan ? ":" : "") +
                              "detect_leaks=0:strict_string_checks=0";
        env["XDG_RUNTIME_DIR"] = runtime_;
        env["NO_AT_BRIDGE"] = "1";  // GTK: no accessibility bus to look for
        return env;
    }

    void check(const std::string& difference) {
        if (!difference.empty()) ADD_FAILURE() << difference << "\n" << output_;
    }

    void checkOverlay(const kxpng::Image& readBack) {
        const ExampleCase& c = GetParam();
        ASSERT_EQ(readBack.width, 640 * c.scale);
        ASSERT_EQ(readBack.height, 360 * c.scale);
        std::string difference;
        for (const ReportedBox& b : kBoxes) {
            const std::string d = boxDifference(
                readBack, b.rgb, analysisBoxIn(readBack, b.left, b.top, b.right, b.bottom),
                2 * c.scale);
            if (!d.empty()) difference += d + "; ";
        }
        check(difference);
    }

    std::string dir_, runtime_, output_;
};

// A toolkit may not have put the last frame on screen yet when its read-back is written.
kxpng::Image settledGrab(const std::string& display, const kxpng::Image& readBack) {
    kxpng::Image shown;
    for (int attempt = 0; attempt < 10; ++attempt) {
        shown = grabTopWindow(display);
        if (pictureDifference(shown, readBack).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return shown;
}

TEST_P(Example, DrawsInPlaceAndShowsWhatItReadsBack) {
    const ExampleCase& c = GetParam();
    const std::string png = dir_ + "/last.png";
    std::vector<std::string> args = kRun;
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--png", png});
    Environment env = environment();

    std::unique_ptr<PrivateXServer> x;
    std::unique_ptr<HeadlessWeston> weston;
    if (c.server == Server::X11) {
        x = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        env["DISPLAY"] = x->display();
        args.push_back("--hold");  // on screen until the test has looked and closes it
    } else {
        if (programOnPath("weston").empty()) GTEST_SKIP() << "weston is not installed";
        weston = std::make_unique<HeadlessWeston>(runtime_);
        ASSERT_TRUE(weston->running()) << "weston did not start\n" << weston->output();
        env["DISPLAY"] = "";
        env["WAYLAND_DISPLAY"] = weston->socket();
        env["GDK_BACKEND"] = "wayland";
    }

    ChildProcess example(c.program, args, env);
    ASSERT_TRUE(example.started());
    const bool wrote = example.waitForOutput("wrote " + png, 30);
    output_ = example.output();
    ASSERT_TRUE(wrote) << output_;
    kxpng::Image readBack;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(png, readBack, &error)) << error;
    checkOverlay(readBack);

    if (x) {
        const kxpng::Image shown = settledGrab(x->display(), readBack);
        check(pictureDifference(shown, readBack));
        EXPECT_TRUE(closeTopWindow(x->display()));
    }
    const int status = example.waitForExit(20);
    EXPECT_EQ(status, 0) << example.output();
}

Environment scaled(const char* variable) { return {{variable, "2"}}; }

INSTANTIATE_TEST_SUITE_P(
    Toolkits, Example,
    ::testing::Values(
        ExampleCase{"sdl2_compat", KX_EXAMPLE_SDL2, {}, {}, 1, Server::X11},
        ExampleCase{"sdl2_core", KX_EXAMPLE_SDL2, {"--core"}, {}, 1, Server::X11},
        ExampleCase{"glfw_core", KX_EXAMPLE_GLFW, {}, {}, 1, Server::X11},
        ExampleCase{"glfw_compat", KX_EXAMPLE_GLFW, {"--compat"}, {}, 1, Server::X11},
        ExampleCase{"qt_widget", KX_EXAMPLE_QT_WIDGET, {}, {}, 1, Server::X11},
        ExampleCase{"qt_widget_scale2", KX_EXAMPLE_QT_WIDGET, {}, scaled("QT_SCALE_FACTOR"), 2,
                    Server::X11},
        ExampleCase{"qt_quick", KX_EXAMPLE_QT_QUICK, {}, {}, 1, Server::X11},
        ExampleCase{"qt_quick_scale2", KX_EXAMPLE_QT_QUICK, {}, scaled("QT_SCALE_FACTOR"), 2,
                    Server::X11},
        ExampleCase{"gtk4", KX_EXAMPLE_GTK4, {}, {}, 1, Server::X11},
        ExampleCase{"gtk4_scale2", KX_EXAMPLE_GTK4, {}, scaled("GDK_SCALE"), 2, Server::X11},
        ExampleCase{"gtk4_legacy", KX_EXAMPLE_GTK4, {}, {{"GDK_DEBUG", "gl-legacy"}}, 1,
                    Server::X11},
        ExampleCase{"gtk4_wayland", KX_EXAMPLE_GTK4, {}, {}, 1, Server::Wayland}),
    [](const ::testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

}  // namespace
