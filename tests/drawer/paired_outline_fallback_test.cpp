// A glyph with its outline in two channels needs a page of twice its size: one too large for that
// gets its outline drawn apart, just before it, where an outline drawn apart would be.
#include "drawlist/draw_list.h"
#include "text/font_sets.h"
#include "text/recording_font.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 1800 pixels: a "W" and its outline fit a page of one channel, 2048 texels a side, not of two.
constexpr int32_t kHugeSize = 1800;

std::vector<CKXDrawList::GlyphVertex> recordW(CKXRecordingFont& font, bool outline, bool paired) {
    CKXDrawList list;
    GlyphTarget target;
    target.list = &list;
    target.at.color = {1.0f, 0.0f, 0.0f};
    target.outline = outline;
    target.pairedOutline = paired;
    target.outlineGrey = 1.0f;
    font.record(L"W", -1, target);
    return list.glyphVertices();
}

TEST(PairedOutlineFallback, AGlyphTooLargeForTwoChannelsGetsItsOutlineApartBeforeIt) {
    fontSets().clear();
    {
        HeldFontSet fonts(HeldFontSet::Which::Primary);
        CKXRecordingFont* font = fonts->fontFor(kHugeSize);
        ASSERT_NE(font, nullptr);
        const auto outline = recordW(*font, true, false);
        const auto glyph = recordW(*font, false, false);
        const auto paired = recordW(*font, false, true);
        ASSERT_EQ(outline.size(), 4u);
        ASSERT_EQ(glyph.size(), 4u);
        ASSERT_EQ(paired.size(), 8u) << "an outline quad, then the glyph's";
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(paired[i].x, outline[i].x);
            EXPECT_EQ(paired[i].y, outline[i].y);
            EXPECT_EQ(paired[i].u, outline[i].u);
            EXPECT_EQ(paired[i].r, 1.0f) << "the outline in the backing's grey";
            EXPECT_EQ(paired[i].g, 1.0f);
            EXPECT_EQ(paired[4 + i].x, glyph[i].x);
            EXPECT_EQ(paired[4 + i].y, glyph[i].y);
            EXPECT_EQ(paired[4 + i].u, glyph[i].u);
            EXPECT_EQ(paired[4 + i].g, 0.0f) << "the glyph in its own colour";
        }
    }
    fontSets().clear();
}

}  // namespace
