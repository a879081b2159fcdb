// Glyph memory stays bounded under text that never repeats: CJK names cycling through the face at
// changing sizes, as a broken or hostile analyser could send them.
#include "drawlist/draw_list.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/recording_font.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GlyphBound, BitmapsStayWithinTheBoundWhateverTheTextAndSize) {
    fontSets().clear();
    HeldFontSet fonts(HeldFontSet::Which::Primary);
    CKXDrawList list;
    wchar_t text[401] = {};
    wchar_t next = 0x4E00;
    size_t peak = 0;
    const uint64_t releasedBefore = glyphAtlas().releasedPages();
    for (int round = 0; round < 40; ++round) {
        const int32_t size = 80 + (round * 7) % 41;
        CKXRecordingFont* font = fonts->fontFor(size);
        ASSERT_NE(font, nullptr);
        // No frame is being drawn: every new page makes room for itself first.
        ASSERT_LE(glyphAtlas().bytes(), CKXTextFontCache::kMaxGlyphBytes) << "round " << round;
        for (int i = 0; i < 400; ++i) {
            text[i] = next;
            next = next == 0x9FA5 ? 0x4E00 : next + 1;
        }
        GlyphTarget target;
        target.list = &list;
        font->record(text, 400, target);
        list.clear();
        peak = std::max(peak, glyphAtlas().bytes());
        ASSERT_LE(peak, CKXTextFontCache::kMaxGlyphBytes) << "round " << round;
    }
    EXPECT_GT(glyphAtlas().releasedPages(), releasedBefore)
        << "the text never reached the bound; peak " << peak;
    fontSets().clear();
    EXPECT_EQ(glyphAtlas().bytes(), 0u) << "a cleared cache holds no bitmaps";
}

}  // namespace
