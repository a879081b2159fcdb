// What DrawString leaves in the framebuffer and in the GL state, read back from real GL.
#include "support/text_drawer_fixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

const __KX_COLOR kRed = {1.0f, 0.0f, 0.0f};

std::vector<__KXPOINT> labelAt(float x, float y) {
    return {{x, y}, {x + 200, y}, {x + 200, y + 60}, {x, y + 60}, {x, y}};
}

// An opaque white texture of the host's own, left bound to GL_TEXTURE_2D.
GLuint bindHostTexture() {
    const GLuint texture = makeHostTexture();
    glBindTexture(GL_TEXTURE_2D, texture);
    return texture;
}

class TextReadbackTest : public TextDrawerTest {
protected:
    LitPixels drawAndRead(const char* text, const std::vector<__KXPOINT>& points, int32_t size) {
        gl.clear();
        drawer.DrawString(text, points.data(), static_cast<int32_t>(points.size()), kRed, size);
        drawer.submitRecorded();
        return litPixels(gl.readPixels(), gl.width(), gl.height());
    }
};

// A glyph, not a filled box: some of its box is lit, much of it is not.
void expectGlyphShape(const LitPixels& lit) {
    ASSERT_GT(lit.count, 100);
    const double box = double(lit.maxX - lit.minX + 1) * (lit.maxY - lit.minY + 1);
    EXPECT_GT(lit.count / box, 0.1);
    EXPECT_LT(lit.count / box, 0.8);
    EXPECT_TRUE(lit.allRed);
}

TEST_F(TextReadbackTest, GlyphsAreDrawnAsShapesInTheTextColour) {
    expectGlyphShape(drawAndRead("HW", labelAt(100, 100), 60));
}

TEST_F(TextReadbackTest, GlyphsKeepTheirShapesAfterTheHostBindsATextureOfItsOwn) {
    drawAndRead("HW", labelAt(100, 100), 60);
    const GLuint host = bindHostTexture();
    glEnable(GL_TEXTURE_2D);
    expectGlyphShape(drawAndRead("HW", labelAt(100, 100), 60));
    glDeleteTextures(1, &host);
}

TEST_F(TextReadbackTest, HostStateIsRestoredExceptTheCurrentColour) {
    const GLuint host = bindHostTexture();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    drawAndRead("HW", labelAt(100, 100), 60);
    GLint bound = 0, source = 0, destination = 0, envMode = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(static_cast<GLuint>(bound), host);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ZERO);
    EXPECT_EQ(envMode, GL_REPLACE);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    glDeleteTextures(1, &host);
}

// FreeType's own bitmap of one glyph: how many of its pixels are more than half on, and the size
// of the box around them.
struct FreeTypeGlyph {
    int width = 0, rows = 0, halfOn = 0;
};

FreeTypeGlyph freeTypeGlyph(FT_ULong code, int pixelSize) {
    FreeTypeGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return glyph;
    if (FT_New_Face(library, KESTRIX_FONT_PATH, 0, &face) == 0 &&
        FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
        FT_Set_Char_Size(face, 0, pixelSize * 64, 72, 72) == 0 &&
        FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
        for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                if (bitmap.buffer[y * bitmap.pitch + x] <= 128) continue;
                ++glyph.halfOn;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        glyph.width = maxX - minX + 1;
        glyph.rows = maxY - minY + 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

// A glyph bigger than a texture page gets a texture of its own: all of it is drawn.
TEST_F(TextReadbackTest, GlyphLargerThanAPageIsDrawnWhole) {
    const FreeTypeGlyph expected = freeTypeGlyph(0x7530, 400);
    ASSERT_GT(expected.width, 256);
    gl.clear();
    const auto points = labelAt(100, 600);
    drawer.DrawString("\xE7\x94\xB0", points.data(), 5, kRed, 400);  // U+7530
    drawer.submitRecorded();
    const LitPixels lit = litPixels(gl.readPixels(), gl.width(), gl.height(), 128);
    EXPECT_NEAR(lit.maxX - lit.minX + 1, expected.width, 1);
    EXPECT_NEAR(lit.maxY - lit.minY + 1, expected.rows, 1);
    EXPECT_NEAR(lit.count, expected.halfOn, expected.halfOn / 50);
}

}  // namespace
