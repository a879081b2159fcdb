// A frame's text keeps its glyph pages until the frame is submitted, whatever goes from the font
// cache meanwhile. A frame that needs more pixel sizes or more glyph bitmaps than the caches keep
// would otherwise
// sample pages released while it was recorded, and draw its first labels as filled boxes.
#include "drawlist/draw_list.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "drawer/linux_drawer.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "support/text_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const __KX_COLOR kRed = {1.0f, 0.0f, 0.0f};
const __KXPOINT kLabel[] = {{50, 50}, {350, 50}, {350, 130}, {50, 130}, {50, 50}};
// Far right of the window: laid out and recorded, but no pixel of it is on screen.
const __KXPOINT kOffScreen[] = {{5000, 50}, {5300, 50}, {5300, 130}, {5000, 130}, {5000, 50}};

bool everyGlyphPageAlive(const CKXDrawList& list) {
    ZR_Guard guard(&textLock());
    for (const CKXDrawList::Run& run : list.runs())
        if (run.kind == CKXDrawList::RunKind::Glyphs && run.page != CKXDrawList::kNoPage &&
            !glyphAtlas().alive(run.page))
            return false;
    return true;
}

// Characters of the CJK range from `first` on, as UTF-8, at most one text's worth.
std::string cjk(uint32_t first, int count) {
    std::string text;
    for (uint32_t code = first; code < first + static_cast<uint32_t>(count); ++code) {
        text.push_back(static_cast<char>(0xE0 | code >> 12));
        text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return text;
}

class FrameFonts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        sizeDrawerFor(drawer, gl);  // 1024 pixels wide: the size asked for is the pixel size
        clearCache();
    }
    void TearDown() override { clearCache(); }

    static void clearCache() {
        fontSets().clear();
    }

    // The frame's pixels: the first label alone is on screen.
    LitPixels submit() {
        gl.clear();
        drawer.submitRecorded();
        return litPixels(gl.readPixels(), gl.width(), gl.height());
    }

    static void expectGlyphsNotBoxes(const LitPixels& lit) {
        ASSERT_GT(lit.count, 100);
        const double box = double(lit.maxX - lit.minX + 1) * (lit.maxY - lit.minY + 1);
        EXPECT_LT(lit.count / box, 0.8) << "the label came out as filled boxes";
    }

    GlWindow gl{1024, 384};
    CLinuxDrawer drawer;
};

TEST_F(FrameFonts, MoreSizesThanTheCacheKeepsLeaveTheFirstLabelDrawn) {
    drawer.DrawString("HW", kLabel, 5, kRed, 60);
    for (int32_t size = 10; size < 10 + static_cast<int32_t>(CKXTextFontCache::kMaxFonts); ++size)
        drawer.DrawString("x", kOffScreen, 5, kRed, size);

    EXPECT_TRUE(everyGlyphPageAlive(drawer.recorded()));
    expectGlyphsNotBoxes(submit());

    // Submitted, the frame's fonts may go again: the next size brings the cache back to its count.
    HeldFontSet fonts(HeldFontSet::Which::Primary);
    ASSERT_NE(fonts->fontFor(9), nullptr);
    EXPECT_LE(fonts->fontCount(), CKXTextFontCache::kMaxFonts);
}

TEST_F(FrameFonts, MoreGlyphsThanTheBoundLeaveTheFirstLabelDrawn) {
    drawer.DrawString("HW", kLabel, 5, kRed, 60);
    // About 16 KB of bitmap per character at 120 pixels: 48 MiB in all, over the 32 MiB bound.
    const int kPerText = 160;
    for (int text = 0; text < 20; ++text)
        drawer.DrawString(cjk(0x4E00 + text * kPerText, kPerText).c_str(), kOffScreen, 5, kRed,
                          120);
    size_t frameBytes = 0;
    {
        ZR_Guard guard(&textLock());
        frameBytes = glyphAtlas().bytes();
    }

    EXPECT_TRUE(everyGlyphPageAlive(drawer.recorded()));
    expectGlyphsNotBoxes(submit());
    EXPECT_GT(frameBytes, CKXTextFontCache::kMaxGlyphBytes) << "the frame's text stayed within it";

    // Submitted, its pages may go: the next frame's new glyphs bring the atlas back within it.
    drawer.DrawString(cjk(0x8000, 4).c_str(), kLabel, 5, kRed, 61);
    EXPECT_TRUE(everyGlyphPageAlive(drawer.recorded()));
    ZR_Guard guard(&textLock());
    EXPECT_LE(glyphAtlas().bytes(), CKXTextFontCache::kMaxGlyphBytes);
}

}  // namespace
