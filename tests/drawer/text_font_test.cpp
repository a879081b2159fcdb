// The paged texture font against FTGL's stock FTTextureFont, and the font factory's refusals.
#include "drawer/text_font_factory.h"
#include "drawer/text_lock.h"
#include "support/gl_window.h"
#include "support/text_capture.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct FontCase {
    const wchar_t* text;
    int32_t pixelSize;
};

class PagedFontMatchesStock : public ::testing::TestWithParam<FontCase> {};

TEST_P(PagedFontMatchesStock, SameGlyphQuadsAndLineHeight) {
    GlWindow gl(1024, 768);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ZR_Guard guard(&textLock());
    std::unique_ptr<FTFont> stock(makeTextFont(GetParam().pixelSize, true));
    std::unique_ptr<FTFont> paged(makeTextFont(GetParam().pixelSize, false));
    ASSERT_TRUE(stock && paged);
    EXPECT_EQ(paged->LineHeight(), stock->LineHeight());
    const auto expected = referenceGlyphBoxes(*stock, GetParam().text, -1, 100.0f, 300.0f);
    ASSERT_FALSE(expected.empty());
    expectSameBoxes(referenceGlyphBoxes(*paged, GetParam().text, -1, 100.0f, 300.0f), expected);
}

INSTANTIATE_TEST_SUITE_P(Labels, PagedFontMatchesStock,
                         ::testing::Values(FontCase{L"ID=17", 15}, FontCase{L"CONF=98", 28},
                                           FontCase{L"\u4e2d\u6587 ABC", 28},
                                           FontCase{L"36.5\u2103", 50},
                                           FontCase{L"gjpqy WM", 7}));

}  // namespace
