// The warning "the font ... gives no N-pixel face" names the file in use while another thread
// changes that file: threads drawing text no face gives (a video rectangle so wide that its text
// is beyond any pixel size FreeType takes) format the path while the main thread sets fonts and
// removes their files. Run under ThreadSanitizer by scripts/test.
#include "support/gl_port.h"
#include "support/port_scene.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" int XInitThreads(void);

namespace {

// Before any other Xlib call of the program.
const int kXlibThreads = XInitThreads();

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kThreads = 3;
// Ports a thread draws in turn: each writes a kind of warning at most once a second.
constexpr int kPortsPerThread = 12;
constexpr int kFirstPort = 430;

struct Sink {
    std::atomic<int> noFace{0};
    static void write(void* user, int, const char* line) {
        if (std::string(line).find("-pixel face") != std::string::npos)
            ++static_cast<Sink*>(user)->noFace;
    }
};

struct ThreadResult {
    bool windowOk = false;
    int frames = 0;
};

void drawUntilDone(int firstPort, const std::atomic<bool>* done, ThreadResult* result) {
    GlWindow gl(256, 192);
    result->windowOk = gl.ok();
    if (!gl.ok()) return;
    std::deque<OpenPort> ports;
    for (int port = firstPort; port < firstPort + kPortsPerThread; ++port) {
        ports.emplace_back(port);
        // Text of about 150000 pixels: no face gives it, every draw warns of it.
        KX_VIDEO_RECT rect{sizeof rect, 0, 0, 0, 10000000, 7500000};
        KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
    }
    RV_KX_OBJECT_FACE face = portscene::faceAt(gl, 10, 10, 60, 60, 0xFFFFFF, 0x01);
    std::vector<RV_KX_OBJECT_FACE> faces{face};
    uint32_t frame = portscene::kFrame;
    while (!done->load()) {
        ++frame;
        for (int port = firstPort; port < firstPort + kPortsPerThread; ++port) {
            portscene::input(port, INTL_CLASS_FACE, faces, frame, frame * 40);
            portscene::drawToPixels(gl, port, 0.0f, frame * 40, frame);
        }
        ++result->frames;
    }
}

std::string copyOfDejaVu(int serial) {
    const std::string path = testing::TempDir() + "kestrix_font_path_" + std::to_string(getpid()) +
                             "_" + std::to_string(serial) + "_with_a_long_name.ttf";
    std::ifstream in(kDejaVu, std::ios::binary);
    std::ofstream(path, std::ios::binary) << in.rdbuf();
    return path;
}

TEST(FontPathThreads, WarningsNameTheFileWhileItIsChangedAndRemoved) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    ASSERT_NE(kXlibThreads, 0);
    OpenPort fontPort(kFirstPort - 1, nothingEnabled());  // the port the main thread sets fonts on
    ASSERT_TRUE(fontPort.ok());
    Sink sink;
    KX_LOG_SINK record{sizeof record, 0, &Sink::write, &sink};
    ASSERT_EQ(KX_Ioctl(kFirstPort - 1, KX_IOCTL_SET_LOG_SINK, &record, sizeof record), 0);
    KX_SetLogOption(1 | 8);

    std::atomic<bool> done{false};
    std::array<ThreadResult, kThreads> results;
    std::array<std::thread, kThreads> threads;
    for (int i = 0; i < kThreads; ++i)
        threads[i] = std::thread(drawUntilDone, kFirstPort + i * kPortsPerThread, &done,
                                 &results[i]);
    // Until every port could have warned twice (a second apart), the file changing all along.
    for (int changes = 0; sink.noFace < kThreads * kPortsPerThread * 2; ++changes) {
        const std::string path = copyOfDejaVu(changes);
        KX_FONT font{sizeof font, 0, path.c_str()};
        EXPECT_EQ(KX_Ioctl(kFirstPort - 1, KX_IOCTL_SET_FONT, &font, sizeof font), 0);
        unlink(path.c_str());
        if (changes > 20000) break;
    }
    done = true;
    for (std::thread& thread : threads) thread.join();

    KX_SetLogOption(0);
    KX_FONT font{sizeof font, 0, nullptr};
    EXPECT_EQ(KX_Ioctl(kFirstPort - 1, KX_IOCTL_SET_FONT, &font, sizeof font), 0);
    record.write = nullptr;
    KX_Ioctl(kFirstPort - 1, KX_IOCTL_SET_LOG_SINK, &record, sizeof record);
    fontPort.close();
    for (const ThreadResult& result : results) {
        ASSERT_TRUE(result.windowOk);
        EXPECT_GT(result.frames, 0);
    }
    EXPECT_GT(sink.noFace, 0) << "the warning was written";
}

}  // namespace
