/*
 * Runs a drawer and a reference font side by side in one window, so that tests can compare the
 * glyph boxes both produce. Reference fonts are made on first use, kept by pixel size in
 * stockFonts_, and released before the window member is destroyed. Font creation and release hold
 * the text lock.
 */
#include "support/text_drawer_fixture.h"

#include "text/font_sets.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"

#include <FTGL/ftgl.h>

#include <vector>

TextDrawerTest::TextDrawerTest(int width, int height) : gl(width, height) {}

TextDrawerTest::~TextDrawerTest() {
    // Without a window there is no context to make current, so the cleanup ends here.
    if (!gl.ok()) return;
    // The fonts may own OpenGL textures, and deleting those needs their context to be current.
    gl.makeCurrent();
    {
        ZR_Guard guard(&textLock());
        stockFonts_.clear();
    }
    fontSets().clear();
}

void TextDrawerTest::SetUp() {
    ASSERT_TRUE(gl.ok()) << gl.error();
    sizeDrawerFor(drawer, gl);
}

std::vector<GlyphBox> TextDrawerTest::drawn(const char* text, const std::vector<__KXPOINT>& points,
                                            int32_t fontSize, __KX_COLOR color) {
    return glyphBoxesOf([&] {
        // An empty list is passed as a null pointer with count 0. DrawString is followed by
        // submitRecorded within the capture, so that what the drawer recorded reaches OpenGL
        // before feedback ends.
        drawer.DrawString(text, points.empty() ? nullptr : points.data(),
                          static_cast<int32_t>(points.size()), color, fontSize);
        drawer.submitRecorded();
    });
}

FTFont& TextDrawerTest::stock(int32_t pixelSize) {
    std::unique_ptr<FTFont>& font = stockFonts_[pixelSize];
    if (!font) {
        ZR_Guard guard(&textLock());
        font.reset(makeTextFont(pixelSize, true));
    }
    EXPECT_TRUE(font != nullptr);
    return *font;
}

int32_t TextDrawerTest::lineHeight(int32_t pixelSize) {
    return static_cast<int32_t>(stock(pixelSize).LineHeight());
}

std::vector<GlyphBox> TextDrawerTest::stackedReference(
    int32_t pixelSize, const wchar_t* text, const std::vector<std::pair<float, float>>& origins) {
    std::vector<GlyphBox> boxes;
    for (size_t i = 0; i < origins.size(); ++i) {
        // Character i goes to origin i, so text must have at least as many characters as there are
        // origins.
        const auto one = referenceGlyphBoxes(stock(pixelSize), text + i, 1, origins[i].first,
                                             origins[i].second);
        boxes.insert(boxes.end(), one.begin(), one.end());
    }
    return boxes;
}

GLuint makeHostTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<unsigned char> white(4 * 4 * 4, 255);
    // The default minifying filter expects mipmaps; with just level 0 uploaded, the texture would
    // be incomplete and not sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}
