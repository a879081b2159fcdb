// Glyph textures per GL context: never used by another context, released only under their own,
// also when the texture names of two contexts collide; the fonts and their bitmaps are shared.
#include "gl/context_resources.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/recording_font.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "support/text_drawer_fixture.h"

#include <gtest/gtest.h>

namespace {

// Textures of the context whose glyph pages went since it last drew.
size_t pendingReleasesFor(GLXContext context) {
    const auto textures = contextTexturesOf(identifyContext(context));
    return textures ? textures->pendingReleases(glyphAtlas()) : 0;
}

const __KX_COLOR kRed = {1.0f, 0.0f, 0.0f};
const std::vector<__KXPOINT> kLabel = {{50, 50}, {250, 50}, {250, 110}, {50, 110}, {50, 50}};

bool hostTextureIsIntactWhite(GLuint texture) {
    if (!glIsTexture(texture)) return false;
    std::vector<unsigned char> pixels(4 * 4 * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (unsigned char p : pixels)
        if (p != 255) return false;
    return true;
}

// One context with its window and a drawer sized for it.
struct ContextUnderTest {
    GlWindow gl{512, 384};
    CLinuxDrawer drawer;
    ContextUnderTest() { sizeDrawerFor(drawer, gl); }
    ~ContextUnderTest() {
        gl.makeCurrent();
        fontSets().clear();
    }
    LitPixels drawLabel(int32_t fontSize) {
        gl.makeCurrent();
        gl.clear();
        drawer.DrawString("HW", kLabel.data(), 5, kRed, fontSize);
        drawer.submitRecorded();
        return litPixels(gl.readPixels(), gl.width(), gl.height());
    }
};

TEST(TextContexts, TexturesStayWithTheirContextAndLeaveOnlyUnderIt) {
    ContextUnderTest a;
    ContextUnderTest b;
    ASSERT_TRUE(a.gl.ok() && b.gl.ok()) << a.gl.error() << b.gl.error();

    // A's first glyph page takes the first texture name of A.
    ASSERT_GT(a.drawLabel(60).count, 0);

    // B's host texture gets the same name in B. Had B used A's textures, its glyphs would sample
    // the host's opaque texture and come out as filled boxes.
    b.gl.makeCurrent();
    const GLuint host = makeHostTexture();
    const LitPixels inB = b.drawLabel(60);
    ASSERT_GT(inB.count, 100);
    EXPECT_LT(inB.count / (double(inB.maxX - inB.minX + 1) * (inB.maxY - inB.minY + 1)), 0.8);

    // Enough sizes in B to push the font A used out of the cache while B is current: its glyph
    // pages go, and A's textures of them wait for A.
    for (size_t i = 0; i < CKXTextFontCache::kMaxFonts; ++i)
        b.drawLabel(62 + 2 * static_cast<int32_t>(i));
    EXPECT_GT(pendingReleasesFor(a.gl.context()), 0u);
    EXPECT_TRUE(hostTextureIsIntactWhite(host)) << "A's font deleted B's texture of the same name";

    // A's next draw releases what waited for it.
    ASSERT_GT(a.drawLabel(60).count, 0);
    EXPECT_EQ(pendingReleasesFor(a.gl.context()), 0u);
    b.gl.makeCurrent();
    EXPECT_TRUE(hostTextureIsIntactWhite(host));
    glDeleteTextures(1, &host);
}

TEST(TextContexts, ContextsShareTheFontButEachGetsItsOwnTextures) {
    ContextUnderTest a;
    ContextUnderTest b;
    ASSERT_TRUE(a.gl.ok() && b.gl.ok());
    {
        HeldFontSet fonts(HeldFontSet::Which::Primary);
        a.gl.makeCurrent();
        CKXRecordingFont* inA = fonts->fontFor(15);
        ASSERT_NE(inA, nullptr);
        EXPECT_EQ(fonts->fontFor(15), inA) << "kept across calls";
        b.gl.makeCurrent();
        EXPECT_EQ(fonts->fontFor(15), inA) << "one font for every context";
    }
    ASSERT_GT(a.drawLabel(20).count, 0);
    ASSERT_GT(b.drawLabel(20).count, 0);
    const auto inA = contextTexturesOf(identifyContext(a.gl.context()));
    const auto inB = contextTexturesOf(identifyContext(b.gl.context()));
    ASSERT_TRUE(inA && inB);
    EXPECT_NE(inA, inB);
    EXPECT_GT(inA->textureCount(), 0u);
    EXPECT_EQ(inA->textureCount(), inB->textureCount());

    HeldFontSet fonts(HeldFontSet::Which::Primary);
    for (int32_t size = 1; size <= 2 * static_cast<int32_t>(CKXTextFontCache::kMaxFonts); ++size)
        EXPECT_NE(fonts->fontFor(size), nullptr);
    EXPECT_EQ(fonts->fontCount(), CKXTextFontCache::kMaxFonts);
}

}  // namespace
