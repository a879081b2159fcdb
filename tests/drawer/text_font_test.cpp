// The paged texture font against FTGL's stock FTTextureFont, and the font factory's refusals.
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "support/gl_window.h"
#include "support/text_capture.h"
#include "support/text_drawer_fixture.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// `name` becomes part of the test's name, so it may hold only letters and digits.
struct FontCase {
    const char* name;
    const wchar_t* text;
    int32_t pixelSize;
};

class PagedFontMatchesStock : public ::testing::TestWithParam<FontCase> {};

TEST_P(PagedFontMatchesStock, SameGlyphQuadsAndLineHeight) {
    // The window comes first because the fonts need a current GL context. Locals are destroyed in
    // reverse order, so both fonts go while the lock is still held and the context still exists.
    GlWindow gl(1024, 768);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ZR_Guard guard(&textLock());
    std::unique_ptr<FTFont> stock(makeTextFont(GetParam().pixelSize, true));
    std::unique_ptr<FTFont> paged(makeTextFont(GetParam().pixelSize, false));
    ASSERT_TRUE(stock && paged);
    EXPECT_EQ(paged->LineHeight(), stock->LineHeight());
    const auto expected = referenceGlyphBoxes(*stock, GetParam().text, -1, 100.0f, 300.0f);
    // Without this, two fonts that both drew nothing would compare as equal.
    ASSERT_FALSE(expected.empty());
    expectSameBoxes(referenceGlyphBoxes(*paged, GetParam().text, -1, 100.0f, 300.0f), expected);
}

INSTANTIATE_TEST_SUITE_P(Labels, PagedFontMatchesStock,
                         ::testing::Values(FontCase{"Id15", L"ID=17", 15},
                                           FontCase{"Conf28", L"CONF=98", 28},
                                           FontCase{"Chinese28", L"\u4e2d\u6587 ABC", 28},
                                           FontCase{"Temperature50", L"36.5\u2103", 50},
                                           FontCase{"Descenders7", L"gjpqy WM", 7}),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

// A file that is missing, not a font, or not a file at all: no font, and DrawString draws nothing.
class UnusableFontFile : public TextDrawerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The path outlasts the test that set it, so it is replaced here even after a failed
    // assertion; later tests would otherwise get the unusable file.
    ~UnusableFontFile() override { setTextFontPath(nullptr); }
};

TEST_P(UnusableFontFile, GivesNoFontAndDrawsNothing) {
    setTextFontPath(GetParam());
    {
        // The lock covers the factory calls alone and is let go before the drawer runs.
        ZR_Guard guard(&textLock());
        EXPECT_EQ(makeTextFont(28, false), nullptr);
        EXPECT_EQ(makeTextFont(28, true), nullptr);
    }
    EXPECT_TRUE(drawn("ID=17", {{0, 100}, {100, 100}}, 28).empty());
}

// Paths hold characters a test name may not, so the name is picked by position: this array needs
// one entry for each value below, in the same order.
std::string fileCaseName(const ::testing::TestParamInfo<const char*>& info) {
    const char* const names[] = {"Missing", "NotAFont", "Directory"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableFontFile,
                         ::testing::Values("/nonexistent/uming.ttf",
                                           KESTRIX_SOURCE_DIR "/CMakeLists.txt", "/tmp"),
                         fileCaseName);

TEST(TextFontSizes, SizesThatCannotBeDrawnGiveNoFontAndNoCrash) {
    GlWindow gl(64, 64);
    ASSERT_TRUE(gl.ok());
    ZR_Guard guard(&textLock());
    // INT32_MIN is the one negative size whose negation does not fit in int32.
    for (int32_t size : {0, -15, INT32_MIN}) EXPECT_EQ(makeTextFont(size, false), nullptr) << size;
    // Either outcome passes at this size, a font or none; if there is one, rendering makes it load
    // a glyph, which must not crash.
    std::unique_ptr<FTFont> huge(makeTextFont(INT32_MAX, false));
    if (huge) huge->Render(L"A", -1, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
}

}  // namespace
