// KX_IOCTL_SET_FONT: a good file is drawn with, a bad one refused, null goes back to the default;
// a missing default file gives way to a CJK face fontconfig finds, named once in a warning; a
// frame recorded before the change still draws from the fonts it pinned.
#include "drawer/linux_drawer.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 345;
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int setFont(const char* path) {
    KX_FONT font{sizeof font, 0, path};
    return KX_Ioctl(kPort, KX_IOCTL_SET_FONT, &font, sizeof font);
}

// The glyph quads of one face's ID and CONF rows.
std::vector<std::vector<float>> glyphs(GlWindow& gl) {
    RV_KX_OBJECT_FACE face = portscene::faceAt(gl, 100, 100, 120, 160, 0xFFFFFF, 0x01 | 0x04);
    std::vector<RV_KX_OBJECT_FACE> faces{face};
    EXPECT_EQ(portscene::input(kPort, INTL_CLASS_FACE, faces), 0);
    const FeedbackCapture capture = portscene::drawInFeedback(gl, kPort);
    std::vector<std::vector<float>> quads;
    for (const FeedbackPolygon& p : capture.polygons)
        quads.push_back({p.minX(), p.minY(), p.maxX(), p.maxY()});
    return quads;
}

class SetFont : public GlPortTest {
protected:
    SetFont() : GlPortTest(kPort, 640, 360) {}
    void TearDown() override { setFont(nullptr); }
};

struct FontCase {
    const char* name;
    std::string path;  // "" for null
    int status;
    bool drawsTheDefault;  // what the next draw shows
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class SetFontFiles : public SetFont, public testing::WithParamInterface<FontCase> {};

// Made by every process of this program as it starts, while another may have it open in the
// test: written beside it and renamed over it, so that no reader sees it cut short (FreeType maps
// font files; a file truncated under the map ends the reader with SIGBUS).
std::string notAFont() {
    const std::string path = testing::TempDir() + "kestrix_not_a_font.ttf";
    const std::string written = path + "." + std::to_string(getpid());
    FILE* file = std::fopen(written.c_str(), "w");
    if (file != nullptr) {
        std::fputs("this is no TrueType file\n", file);
        std::fclose(file);
        std::rename(written.c_str(), path.c_str());
    }
    return path;
}

TEST_P(SetFontFiles, UseAGoodFileRefuseABadOneAndGoBackWithNull) {
    const FontCase& c = GetParam();
    const auto reference = glyphs(gl);
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(setFont(kDejaVu), 0);
    const auto dejaVu = glyphs(gl);
    ASSERT_FALSE(dejaVu.empty());
    ASSERT_NE(dejaVu, reference) << "another face draws other glyphs";
    ASSERT_EQ(setFont(nullptr), 0);
    EXPECT_EQ(glyphs(gl), reference);

    ASSERT_EQ(setFont(kDejaVu), 0);
    EXPECT_EQ(setFont(c.path.empty() ? nullptr : c.path.c_str()), c.status);
    EXPECT_EQ(glyphs(gl), c.drawsTheDefault ? reference : dejaVu);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SetFontFiles,
    testing::Values(FontCase{"Null", "", 0, true},
                    FontCase{"TheDefaultByName", KESTRIX_FONT_PATH, 0, true},
                    FontCase{"Missing", "/nonexistent/kestrix.ttf", -2, false},
                    FontCase{"NotAFont", notAFont(), -2, false},
                    FontCase{"ADirectory", "/usr/share/fonts", -2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetFontRecords, AreCheckedAsEveryRecordIs) {
    OpenPort port(kPort, nothingEnabled());
    ASSERT_TRUE(port.ok());
    KX_FONT font{sizeof font, 0, nullptr};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_FONT, nullptr, sizeof font), -2);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_FONT, &font, sizeof font - 1), -2);
    font.size = 8;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_FONT, &font, sizeof font), -2);
    port.close();
    font.size = sizeof font;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_FONT, &font, sizeof font), -1);
}

struct Sink {
    std::mutex mutex;
    std::vector<std::string> warnings;
    static void write(void* user, int level, const char* line) {
        auto* sink = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> guard(sink->mutex);
        if (level == KX_LOG_WARNING) sink->warnings.push_back(line);
    }
};

TEST_F(SetFont, AMissingDefaultGivesWayToACjkFaceNamedOnceInAWarning) {
    Sink sink;
    KX_LOG_SINK record{sizeof record, 0, &Sink::write, &sink};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, &record, sizeof record), 0);
    KX_SetLogOption(1);
    setDefaultTextFontPathForTests("/nonexistent/kestrix-default.ttf");
    const auto first = glyphs(gl);
    const auto second = glyphs(gl);
    setDefaultTextFontPathForTests(nullptr);
    KX_SetLogOption(0);
    record.write = nullptr;
    KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, &record, sizeof record);

    EXPECT_FALSE(first.empty()) << "text is drawn";
    EXPECT_EQ(first, second);
    std::vector<std::string> named;
    for (const std::string& line : sink.warnings)
        if (line.find("kestrix-default.ttf") != std::string::npos) named.push_back(line);
    ASSERT_EQ(named.size(), 1u) << "one warning";
    EXPECT_NE(named[0].find("uming"), std::string::npos) << named[0];
    EXPECT_EQ(glyphs(gl), first) << "the default file draws what its fallback, the same face, drew";
}

// A frame recorded with the old file samples its fonts' glyph pages when submitted: the fonts go
// with the change, their pages stay until the frame ends.
TEST_F(SetFont, AFrameRecordedBeforeTheChangeKeepsItsGlyphs) {
    CLinuxDrawer drawer;
    gl.makeCurrent();
    gl.setHostProjection();
    drawer.SetupDrawer(gl.display(), gl.handlePtr());
    const __KXPOINT side[2] = {{50, 50}, {400, 50}};
    drawer.DrawString("KEPT 123", side, 2, {1, 1, 1}, 40);
    ASSERT_GT(drawer.recorded().glyphCount(), 0u);
    ASSERT_EQ(setFont(kDejaVu), 0);
    {
        HeldFontSet fonts(HeldFontSet::Which::Primary);
        EXPECT_EQ(fonts->fontCount(), 0u) << "the old file's fonts are released";
        ZR_Guard guard(&textLock());
        for (const CKXDrawList::Run& run : drawer.recorded().runs()) {
            if (run.kind == CKXDrawList::RunKind::Glyphs && run.page != CKXDrawList::kNoPage) {
                EXPECT_TRUE(glyphAtlas().alive(run.page)) << "page " << run.page;
            }
        }
    }
    FeedbackCapture capture;
    capture.begin();
    drawer.CleanDrawer();
    capture.end();
    EXPECT_FALSE(capture.polygons.empty());
}

}  // namespace
