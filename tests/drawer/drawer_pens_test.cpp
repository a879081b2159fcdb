/*
 * Checks how colours are made, kept in pens and applied to lines. The first two tests use a plain
 * drawer without a window; the others draw one line and read the colour from its captured
 * vertices. Pens are destroyed before drawing, so the drawer must hold its own copy of the colour.
 */
#include "drawer_on_gl.h"

#include <climits>

namespace {

struct ColorCase {
    int32_t red, green, blue;
    float r, g, b;
};

// The divisor is 256 and the remainder keeps the dividend's sign.
const std::vector<ColorCase> kColorCases = {
    {255, 0, 0, 0.99609375f, 0, 0},
    {256, 0, 0, 0, 0, 0},
    {0, 300, 0, 0, 0.171875f, 0},
    {128, 64, 1, 0.5f, 0.25f, 0.00390625f},
    {-1, -256, -257, -0.00390625f, 0, -0.00390625f},
    {INT_MIN, INT_MAX, 0, 0, 0.99609375f, 0},
};

}  // namespace

TEST(DrawerColor, MakeColorDividesTheRemainderBy256) {
    CLinuxDrawer drawer;
    for (const auto& c : kColorCases) {
        SCOPED_TRACE(::testing::Message() << c.red << "," << c.green << "," << c.blue);
        const __KX_COLOR color = drawer.MakeColor(c.red, c.green, c.blue);
        // Exact comparison works because multiples of 1/256 in this range have exact float values:
        // 300 leaves 44, and 44 / 256 is 0.171875.
        EXPECT_EQ(color.r, c.r);
        EXPECT_EQ(color.g, c.g);
        EXPECT_EQ(color.b, c.b);
    }
}

TEST(DrawerPens, CreateDrawPenKeepsWidthAndColour) {
    CLinuxDrawer drawer;
    __KX_PEN* pen = drawer.CreateDrawPen(5, 8, {0.25f, 0.5f, 0.75f});
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->nLineWidth, 8);
    EXPECT_EQ(pen->stColor.r, 0.25f);
    EXPECT_EQ(pen->stColor.g, 0.5f);
    EXPECT_EQ(pen->stColor.b, 0.75f);
    drawer.DestroyDrawPen(pen);
    drawer.DestroyDrawPen(nullptr);
}

using DrawerPensOnGl = DrawerOnGl;

// Lines take the colour of the pen but never its width; a null pen is black.
TEST_F(DrawerPensOnGl, LinesAreThreePixelsWideInThePenColour) {
    struct Case {
        const char* name;
        bool nullPen;
        int32_t width;
        __KX_COLOR color;
    };
    const std::vector<Case> cases = {
        {"wide red pen", false, 8, {1.0f, 0.0f, 0.0f}},
        {"thin pen of MakeColor", false, 1, {0.99609375f, 0.5f, 0.25f}},
        {"null pen", true, 0, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With grey set first, a call that ignored the null pen would draw at 0.5 instead of
        // black.
        __KX_PEN* grey = drawer->CreateDrawPen(0, 1, {0.5f, 0.5f, 0.5f});  // what came before
        drawer->SetDrawPen(grey);
        drawer->DestroyDrawPen(grey);
        __KX_PEN* pen = c.nullPen ? nullptr : drawer->CreateDrawPen(0, c.width, c.color);
        // The result is null although grey was set just before, so it cannot be used to restore an
        // earlier pen.
        EXPECT_EQ(drawer->SetDrawPen(pen), nullptr);
        drawer->DestroyDrawPen(pen);  // the drawer keeps a copy of the colour, not the pen
        // Starts from another width, so the 3 read back below must have been set by the drawer.
        glLineWidth(1.0f);
        linesOf([&] { drawer->DrawLine({10, 10}, {100, 10}); });
        ASSERT_EQ(captured().lines.size(), 1u);
        for (const auto& v : {captured().lines[0].a, captured().lines[0].b}) {
            EXPECT_NEAR(v.r, c.color.r, 1e-6);
            EXPECT_NEAR(v.g, c.color.g, 1e-6);
            EXPECT_NEAR(v.b, c.color.b, 1e-6);
        }
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.0f);
    }
}

// Set-up and clean-up between frames keep the colour of the last pen.
TEST_F(DrawerPensOnGl, PenColourOutlivesTheFrame) {
    __KX_PEN* pen = drawer->CreateDrawPen(0, 3, {0.0f, 1.0f, 0.0f});
    drawer->SetDrawPen(pen);
    drawer->DestroyDrawPen(pen);
    // Stands for the boundary between two frames. No pen is set after it, so the green must come
    // from before.
    drawer->CleanDrawer();
    drawer->SetupDrawer(gl.display(), gl.handlePtr());
    linesOf([&] { drawer->DrawLine({10, 10}, {100, 10}); });
    ASSERT_EQ(captured().lines.size(), 1u);
    EXPECT_EQ(captured().lines[0].a.r, 0.0f);
    EXPECT_EQ(captured().lines[0].a.g, 1.0f);
}
