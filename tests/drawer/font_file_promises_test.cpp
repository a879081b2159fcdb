// KX_IOCTL_SET_FONT against a host that hands it anything: each kind of file gets the status the
// header gives, a FIFO is refused at once and stops no other port's text, and a font file cut
// short while in use neither ends the process nor stops its text.
#include "text/text_font_factory.h"
#include "support/gl_port.h"
#include "support/port_scene.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPort = 411;
constexpr int kOtherPort = 412;
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMissing = "/nonexistent/kestrix-promise.ttf";

int setFont(int port, const char* path) {
    KX_FONT font{sizeof font, 0, path};
    return KX_Ioctl(port, KX_IOCTL_SET_FONT, &font, sizeof font);
}

struct Outcome {
    bool returned = false;
    int status = 0;
};

// SET_FONT on a thread of its own. Should it not come back in a minute, the path is opened for
// writing until it does (a reader blocked opening a FIFO is let go), so the test ends either way.
Outcome setFontOnAThread(int port, const char* path) {
    std::packaged_task<int()> task([port, path] { return setFont(port, path); });
    std::future<int> status = task.get_future();
    std::thread call(std::move(task));
    Outcome outcome;
    outcome.returned = status.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    while (status.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = open(path, O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
    }
    call.join();
    outcome.status = status.get();
    return outcome;
}

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "kestrix_fonts_" + std::to_string(getpid()) + "_" + name;
}

std::string writtenFile(const std::string& name, const std::string& bytes) {
    const std::string path = tempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string fifo() {
    const std::string path = tempPath("fifo.ttf");
    unlink(path.c_str());
    return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

bool copyFile(const char* from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// Lit pixels of a frame over black.
int lit(const std::vector<unsigned char>& rgb) {
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) count += rgb[i] + rgb[i + 1] + rgb[i + 2] > 96;
    return count;
}

PortLook noBoxes() {
    PortLook look;
    look.objectLines = 5;  // a line type that draws no box
    return look;
}

// A port that draws one face's name band, and nothing else, in a window of its own.
class NamePort {
public:
    explicit NamePort(int port) : port_(port, 640, 360, noBoxes()) {}
    bool ok() const { return port_.ok(); }
    // Lit pixels of a frame that shows `name`, its text at least `minPixels` high.
    int drawName(const char* name, uint16_t minPixels = 32) { return lit(frameOf(name, minPixels)); }
    // The frame's RGB rows.
    std::vector<unsigned char> frameOf(const char* name, uint16_t minPixels = 32) {
        KX_LABEL_STYLE style{sizeof style, 0, 255, {}, 0, minPixels};
        KX_Ioctl(port_.id(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
        RV_KX_OBJECT_FACE face = portscene::faceAt(port_.gl(), 60, 60, 200, 200, 0xFFFFFF, 0, 0x01);
        std::snprintf(face.szName, sizeof face.szName, "%s", name);
        std::vector<RV_KX_OBJECT_FACE> faces{face};
        // A frame of its own: the name the store keeps for it is this one.
        ++frame_;
        const uint32_t pts = portscene::kPts + 40 * frame_;
        const uint32_t frame = portscene::kFrame + frame_;
        if (portscene::input(port_.id(), INTL_CLASS_FACE, faces, frame, pts) != 0) return {};
        return portscene::drawToPixels(port_.gl(), port_.id(), 0.0f, pts, frame);
    }

private:
    GlPort port_;
    uint32_t frame_ = 0;
};

struct StatusCase {
    const char* name;
    std::string (*path)();  // null: the null path
    int status;
    bool defaultMissing = false;  // the build's default file made a missing one first
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class SetFontStatus : public testing::TestWithParam<StatusCase> {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        ASSERT_TRUE(port.ok());
    }
    void TearDown() override {
        setDefaultTextFontPathForTests(nullptr);
        setFont(kPort, nullptr);
    }
    NamePort port{kPort};
};

// Every refusal leaves the font in use as it was: DejaVu, whose letters are not the default's.
TEST_P(SetFontStatus, IsTheHeadersAndARefusalChangesNothing) {
    const StatusCase& c = GetParam();
    if (c.defaultMissing) setDefaultTextFontPathForTests(kMissing);
    const std::vector<unsigned char> byDefault = port.frameOf("HOLDEN");
    ASSERT_EQ(setFont(kPort, kDejaVu), 0);
    const std::vector<unsigned char> byDejaVu = port.frameOf("HOLDEN");
    ASSERT_GT(lit(byDejaVu), 100);
    ASSERT_NE(byDejaVu, byDefault);

    const std::string path = c.path != nullptr ? c.path() : std::string();
    if (c.path != nullptr) {
        ASSERT_FALSE(path.empty()) << "the case's file could not be made";
    }
    const Outcome outcome = setFontOnAThread(kPort, c.path != nullptr ? path.c_str() : nullptr);
    EXPECT_TRUE(outcome.returned) << "SET_FONT blocked";
    EXPECT_EQ(outcome.status, c.status);
    if (c.status != 0) {
        EXPECT_EQ(port.frameOf("HOLDEN"), byDejaVu) << "the font in use changed";
    }
    if (path.find("kestrix_fonts_") != std::string::npos) unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SetFontStatus,
    testing::Values(
        StatusCase{"Missing", [] { return std::string(kMissing); }, -2},
        StatusCase{"ADirectory", [] { return testing::TempDir(); }, -2},
        StatusCase{"AFifo", fifo, -2},
        StatusCase{"AnEmptyFile", [] { return writtenFile("empty.ttf", ""); }, -2},
        StatusCase{"NotAFont", [] { return writtenFile("text.ttf", "no TrueType file\n"); }, -2},
        StatusCase{"AFont", [] { return std::string(kDejaVu); }, 0},
        StatusCase{"TheNullPath", nullptr, 0},
        // Named explicitly, the default is a file like any other: missing is -2, though the null
        // path then draws with the face fontconfig finds in its place.
        StatusCase{"TheDefaultByNameWhenMissing", [] { return std::string(kMissing); }, -2, true},
        StatusCase{"TheDefaultByName", [] { return std::string(KESTRIX_FONT_PATH); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetFontFifo, IsRefusedAtOnceAndAnotherPortStillDrawsItsText) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    NamePort setter(kPort);
    NamePort other(kOtherPort);
    ASSERT_TRUE(setter.ok() && other.ok());
    const std::string path = fifo();
    ASSERT_FALSE(path.empty());
    const Outcome outcome = setFontOnAThread(kPort, path.c_str());
    EXPECT_TRUE(outcome.returned) << "SET_FONT to a FIFO blocked";
    EXPECT_EQ(outcome.status, -2);
    // A name never drawn before: its glyphs are made under the text lock.
    EXPECT_GT(other.drawName("\xE7\x8E\x8B\xE4\xBA\x94 FIFO"), 100);
    unlink(path.c_str());
}

TEST(SetFontFileCutShort, KeepsTheProcessAliveAndItsTextDrawn) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    NamePort port(kPort);
    ASSERT_TRUE(port.ok());
    const std::string copy = tempPath("uming.ttf");
    ASSERT_TRUE(copyFile(KESTRIX_FONT_PATH, copy));
    ASSERT_EQ(setFont(kPort, copy.c_str()), 0);
    EXPECT_GT(port.drawName("\xE5\xBC\xA0\xE4\xB8\x89"), 100);

    ASSERT_EQ(truncate(copy.c_str(), 4096), 0);
    // Glyphs the face has not met, at the size in use and at a new one.
    EXPECT_GT(port.drawName("\xE6\x9D\x8E\xE5\x9B\x9B \xE8\xB5\xB5\xE5\x85\xAD"), 100);
    EXPECT_GT(port.drawName("\xE5\x91\xA8\xE4\xB8\x83", 44), 100);
    // Rewritten in place with other bytes altogether.
    std::ofstream(copy, std::ios::binary | std::ios::in) << std::string(4096, 'x');
    EXPECT_GT(port.drawName("\xE5\xAD\x99\xE5\x85\xAB"), 100);

    setFont(kPort, nullptr);
    unlink(copy.c_str());
}

}  // namespace
