// Plates drawn inside the glyph runs, on real fixed-function OpenGL: a frame with plates sends the
// runs of the same frame without, and looks as plates drawn as blended untextured quads under the
// text looked.
#include "drawer/linux_drawer.h"
#include "support/gl_window.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kGrey = 0.5f;
constexpr uint8_t kPlateAlpha = 160;

// Lines and labels of two sizes and two colours (two fonts, two pages), in a frame of its own.
void drawScene(CLinuxDrawer& drawer, GlWindow& gl, bool plate) {
    drawer.SetupDrawer(gl.display(), gl.handlePtr());
    TextStyle style;
    style.plate = plate;
    style.plateAlpha = kPlateAlpha;
    drawer.SetTextStyle(style);
    drawer.DrawLine({20, 20}, {600, 20});
    const __KXPOINT first[2] = {{40, 60}, {300, 60}};
    drawer.DrawString("ID=4711", first, 2, {1, 1, 1}, 24);
    const __KXPOINT second[2] = {{40, 140}, {300, 140}};
    drawer.DrawString("CONF=93 QLTY", second, 2, {1, 1, 0}, 40);
    drawer.DrawLine({20, 330}, {600, 330});
    const __KXPOINT third[2] = {{340, 200}, {600, 200}};
    drawer.DrawString("x y", third, 2, {0, 1, 1}, 24);
    const __KXPOINT blank[2] = {{340, 280}, {600, 280}};
    drawer.DrawString("   ", blank, 2, {1, 1, 1}, 24);  // a plate that meets no glyph page
}

size_t glyphRuns(const CKXDrawList& list) {
    size_t runs = 0;
    for (const CKXDrawList::Run& run : list.runs()) runs += run.kind == CKXDrawList::RunKind::Glyphs;
    return runs;
}

// The plates a recorded frame holds: its quads of the plate's alpha.
std::vector<CKXDrawList::GlyphVertex> plateCorners(const CKXDrawList& list) {
    std::vector<CKXDrawList::GlyphVertex> corners;
    for (const CKXDrawList::GlyphVertex& v : list.glyphVertices())
        if (v.a < 1.0f) corners.push_back(v);
    return corners;
}

class Plates : public testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        ASSERT_TRUE(gl.ok()) << gl.error();
        gl.makeCurrent();
        gl.setHostProjection();
    }
    GlWindow gl{kWidth, kHeight};
    CLinuxDrawer drawer;
};

TEST_F(Plates, AFrameWithPlatesHasTheRunsOfTheFrameWithout) {
    drawScene(drawer, gl, false);
    const size_t runs = drawer.recorded().runs().size();
    const size_t glyphs = glyphRuns(drawer.recorded());
    drawer.CleanDrawer();
    drawScene(drawer, gl, true);
    EXPECT_EQ(plateCorners(drawer.recorded()).size(), 4u * 4) << "a plate for each text";
    EXPECT_EQ(drawer.recorded().runs().size(), runs);
    EXPECT_EQ(glyphRuns(drawer.recorded()), glyphs);
    drawer.CleanDrawer();
}

// The reference draws the same plates by hand, untextured and blended as the glyphs are, then the
// frame without plates over them: no plate overlaps another text or a line.
TEST_F(Plates, LookAsBlendedQuadsUnderTheText) {
    gl.clear(kGrey, kGrey, kGrey);
    drawScene(drawer, gl, true);
    const std::vector<CKXDrawList::GlyphVertex> plates = plateCorners(drawer.recorded());
    ASSERT_EQ(plates.size(), 4u * 4);
    drawer.CleanDrawer();
    const std::vector<unsigned char> plated = gl.readPixels();

    gl.clear(kGrey, kGrey, kGrey);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // the colours as the frame blends them
    glBegin(GL_QUADS);
    for (const CKXDrawList::GlyphVertex& v : plates) {
        glColor4f(v.r, v.g, v.b, v.a);
        glVertex2f(v.x, v.y);
    }
    glEnd();
    glDisable(GL_BLEND);
    drawScene(drawer, gl, false);
    drawer.CleanDrawer();
    const std::vector<unsigned char> reference = gl.readPixels();

    ASSERT_EQ(plated.size(), reference.size());
    size_t differing = 0, darkened = 0;
    for (size_t i = 0; i < plated.size(); ++i) {
        differing += plated[i] != reference[i];
        darkened += reference[i] < 100;
    }
    EXPECT_GT(darkened, 3000u) << "the plates show";
    EXPECT_EQ(differing, 0u);
}

}  // namespace
