// Text beyond what the caches keep, through the public interface: 4096 faces whose names hold
// 20,480 different CJK characters, in real windows. At 50 pixels one frame's glyphs take more
// than the glyph-bitmap bound, yet a steady scene keeps them and makes none after its first
// frame; the same names at 10 small sizes in turn (a window of 10 widths) leave the text engine
// within its stated bound once the port is closed.
#include "allocation_counter.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "kestrix.h"
#include "support/gl_port.h"
#include "support/gl_window.h"
#include "support/port_scene.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

#include <X11/Xlib.h>  // after gtest, whose names its macros would take

namespace {

constexpr int kPort = 95;
constexpr int kFaces = 4096;
constexpr int kNameCharacters = 5;
constexpr uint32_t kFirstCjk = 0x4E00;
// What kestrix.h states for all text memory of the process of one drawing thread, fonts and
// glyph objects included, and its part beside the glyph bitmaps; both hold the library's copy of
// the default font file (20 MiB), read at the first text.
size_t fontFileBytes() {
    struct stat file;
    return stat(KESTRIX_FONT_PATH, &file) == 0 ? static_cast<size_t>(file.st_size) : 0;
}
const size_t kTextBound = (71u << 20) + fontFileBytes();
const size_t kFontsAndGlyphObjectsBound = (39u << 20) + fontFileBytes();

size_t atlasBytes() {
    ZR_Guard guard(&textLock());
    return glyphAtlas().bytes();
}

void clearTextCache() {
    fontSets().clear();
}

// Faces over the whole picture, each named with characters no other name has; the box height
// sets the label size.
class CrowdOfNames {
public:
    CrowdOfNames() : envelopes_(kFaces), faces_(kFaces) {
        for (int i = 0; i < kFaces; ++i) {
            RV_KX_OBJECT_FACE& face = faces_[i];
            face.dwColor = 0x00FFFF;
            face.nCenterX = static_cast<int16_t>(64 + (i % 64) * 128);
            face.nCenterY = static_cast<int16_t>(64 + (i / 64) * 128);
            face.nHalfWidth = 1200;
            face.byShowMask = 0x02;
            face.byShowMaskEx = 0x01;  // the box and the name band
            for (int c = 0; c < kNameCharacters; ++c) {
                const uint32_t code = kFirstCjk + static_cast<uint32_t>(i * kNameCharacters + c);
                face.szName[3 * c] = static_cast<char>(0xE0 | code >> 12);
                face.szName[3 * c + 1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
                face.szName[3 * c + 2] = static_cast<char>(0x80 | (code & 0x3F));
            }
            RV_KX_INTL_OBJECT& envelope = envelopes_[i];
            envelope.byClassID = INTL_CLASS_FACE;
            envelope.nObjectID = i + 1;
            envelope.pObject = &face;
        }
    }

    // One input and one draw of the crowd, labels of the given box half height.
    void drawFrame(GlWindow& gl, uint32_t frame, int16_t halfHeight) {
        for (int i = 0; i < kFaces; ++i) {
            envelopes_[i].nFrameNo = frame;
            envelopes_[i].nPTS = frame * 40 & 0xFFFF;
            faces_[i].nHalfHeight = halfHeight;
        }
        ASSERT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, envelopes_.data(),
                                     static_cast<int>(envelopes_.size() * sizeof envelopes_[0]),
                                     static_cast<int>(frame)),
                  0);
        gl.clear();
        ASSERT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), frame * 40 & 0xFFFF, frame), 0);
        glFinish();
    }

private:
    std::vector<RV_KX_INTL_OBJECT> envelopes_;
    std::vector<RV_KX_OBJECT_FACE> faces_;
};

class TextOverBound : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        clearTextCache();
    }
    void TearDown() override { clearTextCache(); }

    CrowdOfNames crowd;
};

TEST_F(TextOverBound, ASteadySceneOverTheGlyphBoundRasterisesNothingAfterItsFirstFrame) {
    // The largest label size of a face, 27 for a window 1024 wide, is 50 pixels in this one.
    GlPort port(kPort, 1920, 1080);
    SKIP_WITHOUT_GL_PORT(port);
    GlWindow& gl = port.gl();
    gl.setHostProjection();
    std::vector<uint32_t> made;
    for (uint32_t frame = 0; frame < 4; ++frame) {
        crowd.drawFrame(gl, frame, 4000);
        made.push_back(portscene::frameStats(kPort).glyphsRasterised);
    }
    const size_t bytes = atlasBytes();
    port.close();
    std::printf("first frame made %u glyphs, %zu bytes of bitmaps\n", made[0], bytes);

    EXPECT_GE(made[0], static_cast<uint32_t>(kFaces * kNameCharacters));
    EXPECT_GT(bytes, CKXTextFontCache::kMaxGlyphBytes) << "the scene fits the bound";
    for (size_t frame = 1; frame < made.size(); ++frame)
        EXPECT_EQ(made[frame], 0u) << "frame " << frame;
}

TEST_F(TextOverBound, NamesAtTenSizesInTurnLeaveTextWithinItsBound) {
    GlWindow gl(1024, 400);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.setHostProjection();
    const size_t before = allocation_counter::liveBytes();
    OpenPort port(kPort);
    ASSERT_TRUE(port.ok());
    // The smallest label size of a face, 15 for a window 1024 wide, is 2 to 11 pixels in these
    // widths: small bitmaps, as many glyph objects as at any size. One window resized, so that
    // no other context's memory counts.
    for (uint32_t frame = 0; frame < 10; ++frame) {
        XResizeWindow(gl.display(), gl.window(), (2 + frame) * 1024 / 15 + 1, 400);
        XSync(gl.display(), False);
        crowd.drawFrame(gl, frame, 300);
    }
    port.close();
    const size_t kept = allocation_counter::liveBytes() - before;
    const size_t bitmaps = atlasBytes();
    std::printf("text keeps %zu bytes, %zu of them glyph bitmaps\n", kept, bitmaps);
    EXPECT_LE(kept, kTextBound);
    EXPECT_LE(kept - std::min(kept, bitmaps), kFontsAndGlyphObjectsBound);
}

}  // namespace
