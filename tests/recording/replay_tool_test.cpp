// Sessions recorded in real hosts and played again by kxreplay: the pictures of chosen draws must
// be the recorded host's, byte for byte.
#include "host_contexts.h"
#include "kx_png.h"
#include "session_files.h"
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using sessionfiles::runTool;
using sessionfiles::scratchPath;
using sessionfiles::ToolRun;

// Both paths go into shell commands unquoted, so they must hold no spaces.
const std::string kReplay = KXREPLAY_FILE;
const std::string kDemo = KXDEMO_FILE;

// A failed read is reported with the reader's own error, but the test runs on, since a function
// that returns a value cannot use ASSERT.
std::vector<uint8_t> pngPixels(const std::string& path) {
    kxpng::Image image;
    std::string error;
    EXPECT_TRUE(kxpng::readPng(path, image, &error)) << error;
    return image.rgb;
}

// A file that does not exist comes back empty and raises no failure; the check that frame 21 of
// the cut recording has no picture depends on that.
std::vector<uint8_t> fileOf(const std::string& path) { return sessionfiles::fileBytes(path); }

// Must match the names kxreplay gives its pictures: frame 20 of port 1 in "d" is
// "d/frame-000020-port-1.png". The folder comes without a slash at its end.
std::string framePng(const std::string& dir, uint32_t frame, int port) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06u-port-%d.png", frame, port);
    return dir + name;
}

class ReplayTool : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so no test tries to make a window
    // without a display.
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    }
    // A scratch folder of the test's own, empty.
    static std::string folder(const std::string& name) {
        // scratchPath can remove a file or an empty folder, but not the full folder an earlier run
        // left; the rm does that. Without it old pictures could pass for new ones.
        const std::string dir = scratchPath(name);
        runTool("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
        return dir;
    }
};

// kxdemo as any player is recorded, from outside, with the street painted off the window so that
// its pictures hold the overlay alone: the replay's pictures of three draws are the same files.
TEST_F(ReplayTool, KxdemoRecordedAndReplayedGivesTheSameFrames) {
    const std::string dir = folder("demo");
    // The variables stand before the command, so they hold for kxdemo alone and this test's own
    // process is not recorded. The 32 draws are numbered 0 to 31, which takes in the frames 10, 20
    // and 30 compared below.
    const ToolRun played = runTool("KESTRIX_RECORD='" + dir + "/demo-%p.kxrec' KESTRIX_RECORD_MAX=100M " + kDemo +
                                   " --frames 32 --fast --width 640 --height 360 --png-every 10 '" +
                                   dir + "/demo' --video-rect 5000,5000,1,1 --no-video-rect");
    ASSERT_EQ(played.status, 0) << played.output;
    // "%p" is the process id.
    std::vector<std::string> files;
    // The whole name has to match, so kxdemo's picture folder "demo" is passed over, and a file
    // still named with a literal "%p" would leave the list empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (std::regex_match(entry.path().filename().string(), std::regex("demo-[0-9]+\\.kxrec")))
            files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files[0];
    // The M counts in units of 2^20 bytes: 100M is 104857600, not 100000000.
    EXPECT_EQ(sessionfiles::readBack(file).bound, 100u << 20);
    const ToolRun replayed = runTool(kReplay + " '" + file + "' --fast --png '" + dir +
                                     "/replay' --frames 10,20,30");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("port 1 frame 20 pts"), std::string::npos);
    for (const uint32_t frame : {10u, 20u, 30u}) {
        SCOPED_TRACE(frame);
        char demoName[64];
        std::snprintf(demoName, sizeof demoName, "/demo/frame-%06u.png", frame);
        const std::vector<uint8_t> demo = fileOf(dir + demoName);
        // Without this, two missing files would compare as equal.
        ASSERT_FALSE(demo.empty());
        // Whole files are compared, so the PNG encoding has to agree as well as the pixels.
        EXPECT_EQ(fileOf(framePng(dir + "/replay", frame, 1)), demo);
    }

    // Cut inside the first call after frame 20's draw: the replay goes up to the call before,
    // says why, and exits with 3.
    const kxrec::Recording recording = sessionfiles::readBack(file);
    // Zero stands for "not found". The loop tests the function first, because the draw fields are
    // looked at for DrawPts calls only. Thirty bytes past the start of frame 21's draw leaves all
    // calls before it whole and this one broken.
    size_t cutAt = 0;
    for (const kxrec::Call& call : recording.calls)
        if (call.function == kxrec::Function::DrawPts && call.draw.frameNo == 21) {
            cutAt = call.offset + 30;
            break;
        }
    ASSERT_GT(cutAt, 0u);
    std::vector<uint8_t> cut = fileOf(file);
    cut.resize(cutAt);
    sessionfiles::writeBytes(dir + "/cut.kxrec", cut);
    // Frame 21 is asked for although its call is cut, so that its missing picture shows the broken
    // call was not drawn.
    const ToolRun partial = runTool(kReplay + " '" + dir + "/cut.kxrec' --fast --quiet --png '" +
                                    dir + "/cut' --frames 10,20,21");
    EXPECT_EQ(partial.status, 3) << partial.output;
    EXPECT_NE(partial.output.find("the file ends inside call"), std::string::npos) << partial.output;
    EXPECT_EQ(fileOf(framePng(dir + "/cut", 20, 1)), fileOf(framePng(dir + "/replay", 20, 1)));
    EXPECT_TRUE(fileOf(framePng(dir + "/cut", 21, 1)).empty());

    // Stopped at frame 20: its picture is the window's last, and no later frame is drawn.
    const ToolRun stopped = runTool(kReplay + " '" + file + "' --fast --stop-at 20 --png '" + dir +
                                    "/stopped'");
    EXPECT_EQ(stopped.status, 0) << stopped.output;
    EXPECT_EQ(fileOf(framePng(dir + "/stopped", 20, 1)), fileOf(framePng(dir + "/replay", 20, 1)));
    // The line for frame 20 shows that this run does log its draws; otherwise the missing line for
    // frame 21 would prove nothing.
    EXPECT_NE(stopped.output.find("port 1 frame 20 pts"), std::string::npos);
    EXPECT_EQ(stopped.output.find("port 1 frame 21 pts"), std::string::npos);

    const ToolRun info = runTool(kReplay + " '" + file + "' --info");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("port 1: 32 draws, frames 0 .. 31, area 640x360, compatibility"),
              std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("KX_IOCTL_REPORT_COMPLETE"), std::string::npos) << info.output;
}

// Each port's pictures as its thread drew and read them back, recorded by the host's own switch.
struct ThreadPictures {
    // Each thread fills its own element and the test reads them after the joins, so no lock is
    // needed.
    int port;
    std::vector<unsigned char> frame3;
    std::vector<unsigned char> frame5;
};

// Runs on a thread of its own, where the window's context is made and used. If the window fails it
// returns with both pictures empty, which the test notices after the replay.
void playPort(ThreadPictures& out, int index) {
    GlPort port(out.port, 180 + 20 * index, 120, wholeObjectBoxes());
    if (!port.ok()) return;
    GlWindow& gl = port.gl();
    for (uint32_t frame = 1; frame <= 5; ++frame) {
        // Place and colour depend on thread and frame, so mixed-up pictures cannot match. Index 2
        // in frame 3 gives x = 10 + 36 + 18 = 64, y = 34 and colour 0xFF0000. Index 3 has index
        // 0's colour again, but another place and window width.
        std::vector<RV_KX_OBJECT_FACE> faces = {
            portscene::faceAt(gl, 10.0f + 12 * frame + 9 * index, 20.0f + 7 * index, 50, 40,
                              0x0000FFu << (8 * (index % 3)), 0x03)};
        // The draw below repeats this frame number and time, so it asks for exactly the objects
        // just handed over.
        portscene::input(out.port, INTL_CLASS_FACE, faces, frame, frame * 40);
        const std::vector<unsigned char> pixels = portscene::drawToPixels(gl, out.port, 0.0f,
                                                                          frame * 40, frame);
        if (frame == 3) out.frame3 = pixels;
        if (frame == 5) out.frame5 = pixels;
    }
}

TEST_F(ReplayTool, FourThreadsOnFourPortsReplayWithEachPortsPictures) {
    const std::string dir = folder("threads");
    const std::string file = dir + "/threads.kxrec";
    // Port 50 draws nothing and serves only to switch the recording, which takes in the calls of
    // the other ports too.
    OpenPort control(50, nothingEnabled());
    ASSERT_EQ(sessionfiles::startRecording(50, file), 0);
    // The list is complete before the first thread starts: the threads hold references to its
    // elements, and growing it would move them.
    std::vector<ThreadPictures> ports = {{51, {}, {}}, {52, {}, {}}, {53, {}, {}}, {54, {}, {}}};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ports.size(); ++i)
        threads.emplace_back(playPort, std::ref(ports[i]), static_cast<int>(i));
    // All threads must be done before the recording stops, or their last calls would be missing
    // from the file.
    for (std::thread& t : threads) t.join();
    sessionfiles::stopRecording(50);

    const kxrec::Recording recording = sessionfiles::readBack(file);
    std::set<uint16_t> recordedThreads;
    // Four and no more: the main thread, which opens port 50 and switches the recording, must not
    // show up as a fifth.
    for (const kxrec::Call& call : recording.calls) recordedThreads.insert(call.thread);
    EXPECT_EQ(recordedThreads.size(), 4u);
    const ToolRun replayed =
        runTool(kReplay + " '" + file + "' --fast --quiet --png '" + dir + "' --frames 3,5");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    for (const ThreadPictures& p : ports) {
        SCOPED_TRACE(p.port);
        // Frame 5 is read last, so if it is there, frame 3 is too; an empty one means the thread
        // got no window.
        ASSERT_FALSE(p.frame5.empty());
        EXPECT_EQ(pngPixels(framePng(dir, 3, p.port)), p.frame3);
        EXPECT_EQ(pngPixels(framePng(dir, 5, p.port)), p.frame5);
    }
}

// A core-profile host draws with the library's shaders; the replay into a compatibility context
// goes through the fixed-function backend and must give the same picture.
TEST_F(ReplayTool, ACoreProfileRecordingReplaysInACompatibilityContext) {
    const std::string dir = folder("core");
    const std::string file = dir + "/core.kxrec";
    GlxHost host(240, 160, HostProfile::Core33);
    if (!host.ok()) GTEST_SKIP() << host.error();
    host.makeCurrent();
    OpenPort control(55, nothingEnabled());
    // Started before port 56 opens, so that the port's opening and its label style are recorded
    // along with its draws.
    ASSERT_EQ(sessionfiles::startRecording(55, file), 0);
    std::vector<Picture> pictures;
    {
        // The inner block ends the port's life while the recording still runs and the host's
        // context is still current.
        OpenPort port(56, wholeObjectBoxes());
        KX_LABEL_STYLE style{sizeof style, KX_LABEL_PLATE | KX_LABEL_OUTLINE, 200, {0, 0, 0}, 0, 0};
        KX_Ioctl(56, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
        for (uint32_t frame = 1; frame <= 2; ++frame) {
            std::vector<RV_KX_OBJECT_FACE> faces(1);
            faces[0].dwColor = 0x00FFFF;
            // 3500 in frame 1 and 4000 in frame 2, so the two pictures differ and one cannot stand
            // in for the other.
            faces[0].nCenterX = static_cast<int16_t>(3000 + 500 * frame);
            faces[0].nCenterY = 3000;
            faces[0].nHalfWidth = 1200;
            faces[0].nHalfHeight = 1500;
            faces[0].byShowMask = 0x03;
            faces[0].nID = 7;
            portscene::input(56, INTL_CLASS_FACE, faces, frame, frame * 40);
            glViewport(0, 0, 240, 160);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            KX_Draw_PTS(56, host.display(), host.window(), frame * 40, frame);
            pictures.push_back(readPicture(240, 160, true));
            // Nothing below reads these files; the comparisons use the pixels kept in pictures.
            kxpng::writePng(dir + "/recorded-" + std::to_string(frame) + ".png",
                            {240, 160, pictures.back().rgb});
        }
    }
    sessionfiles::stopRecording(55);
    host.release();

    const ToolRun info = runTool(kReplay + " '" + file + "' --info");
    EXPECT_NE(info.output.find("area 240x160, core "), std::string::npos) << info.output;
    // In the recorded kind of context: the very pictures.
    const ToolRun same = runTool(kReplay + " '" + file + "' --fast --png '" + dir + "/core' --frames 1,2");
    ASSERT_EQ(same.status, 0) << same.output;
    EXPECT_NE(same.output.find("core (recorded in GLSL 1.50)"), std::string::npos) << same.output;
    EXPECT_EQ(pngPixels(framePng(dir + "/core", 1, 56)), pictures[0].rgb);
    EXPECT_EQ(pngPixels(framePng(dir + "/core", 2, 56)), pictures[1].rgb);

    // In a compatibility context: the same boxes and text, but for the few levels by which the
    // fixed-function backend blends a glyph's edge pixels otherwise than the shaders do.
    const ToolRun compatible = runTool(kReplay + " '" + file +
                                       "' --fast --context compatibility --png '" + dir +
                                       "/compatibility' --frames 1,2");
    ASSERT_EQ(compatible.status, 0) << compatible.output;
    EXPECT_NE(compatible.output.find("compatibility (recorded in GLSL 1.50)"), std::string::npos)
        << compatible.output;
    for (uint32_t frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<uint8_t> replayed = pngPixels(framePng(dir + "/compatibility", frame, 56));
        const std::vector<unsigned char>& recorded = pictures[frame - 1].rgb;
        // The loop indexes both pictures by the recorded one's size, so a shorter replay has to
        // stop the test here.
        ASSERT_EQ(replayed.size(), recorded.size());
        size_t lit = 0, differing = 0;
        int widest = 0;
        for (size_t i = 0; i < recorded.size(); ++i) {
            // Counts bytes, not pixels: one pixel adds up to three. The background was cleared to
            // black, so a byte above zero comes from the overlay.
            lit += recorded[i] != 0;
            differing += recorded[i] != replayed[i];
            // Both bytes widen to int before the subtraction, so 3 - 5 is -2 and counts as 2
            // instead of wrapping round.
            widest = std::max(widest, std::abs(recorded[i] - replayed[i]));
        }
        // Keeps two black pictures from passing as equal.
        EXPECT_GT(lit, 500u);
        EXPECT_LE(widest, 6);
        // At most one differing byte for every twenty lit ones: 2000 lit bytes allow 100.
        // Multiplying avoids the rounding of an integer division.
        EXPECT_LE(differing * 20, lit);
    }
}

// An OpenGL ES host drawing into a framebuffer of its own, with no window: replayed in an ES
// context of kxreplay's window, over its viewport, the same pictures.
TEST_F(ReplayTool, AnEsFramebufferRecordingReplaysInAnEsContext) {
    const std::string dir = folder("es");
    const std::string file = dir + "/es.kxrec";
    EglEsHost host;
    if (!host.ok()) GTEST_SKIP() << host.error();
    host.makeCurrent();
    std::vector<Picture> pictures;
    {
        // Declared first in the block and so destroyed last, after both ports; the host's context
        // is released only after that.
        HostFramebuffer framebuffer(240, 160);
        ASSERT_TRUE(framebuffer.complete());
        OpenPort control(57, nothingEnabled());
        ASSERT_EQ(sessionfiles::startRecording(57, file), 0);
        OpenPort port(58, wholeObjectBoxes());
        for (uint32_t frame = 1; frame <= 2; ++frame) {
            std::vector<RV_KX_OBJECT_FACE> faces(1);
            faces[0].dwColor = 0xFF00FF;
            faces[0].nCenterX = static_cast<int16_t>(2500 + 700 * frame);
            faces[0].nCenterY = 4000;
            faces[0].nHalfWidth = 1000;
            faces[0].nHalfHeight = 1300;
            faces[0].byShowMask = 0x03;
            faces[0].nID = 3;
            portscene::input(58, INTL_CLASS_FACE, faces, frame, frame * 40);
            glViewport(0, 0, 240, 160);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // The host has no window to name, so display and window are empty and the draw lands
            // in the framebuffer.
            KX_Draw_PTS(58, nullptr, 0, frame * 40, frame);
            pictures.push_back(readPicture(240, 160, false));
        }
        // Closed by hand because the recording stops inside this same block; left to the end of
        // the block, the close would come after the stop.
        port.close();
        sessionfiles::stopRecording(57);
    }
    host.release();

    const ToolRun info = runTool(kReplay + " '" + file + "' --info");
    EXPECT_NE(info.output.find("area 240x160, ES 3."), std::string::npos) << info.output;
    EXPECT_NE(info.output.find(" framebuffer"), std::string::npos) << info.output;
    const ToolRun replayed =
        runTool(kReplay + " '" + file + "' --fast --png '" + dir + "' --frames 1,2");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    // Having no ES context is no error to the tool, which still exits with 0. Its output has to be
    // searched, or the pictures of another kind of context would be compared.
    if (replayed.output.find("no ES context here") != std::string::npos)
        GTEST_SKIP() << "GLX makes no OpenGL ES context on this machine";
    EXPECT_NE(replayed.output.find("ES (recorded in GLSL ES 3.00)"), std::string::npos)
        << replayed.output;
    EXPECT_EQ(pngPixels(framePng(dir, 1, 58)), pictures[0].rgb);
    EXPECT_EQ(pngPixels(framePng(dir, 2, 58)), pictures[1].rgb);
}

}  // namespace
