/*
 * Checks what SetupDrawer and CleanDrawer do to the drawing area and the OpenGL state, and when a
 * drawer refuses to draw. A measurable window gives the area its size; without a display or window
 * the viewport does. lineOperations supplies one list of calls to two tests: a drawer without a
 * usable area must draw none of them, and a properly set up one must draw each. The factory is
 * tested at the end.
 */
#include "drawer_on_gl.h"
#include "support/x_error_trap.h"

#include <functional>
#include <string>

namespace {

constexpr GLenum kTextureRectangle = 0x84F5;

void expectRect(const __KX_RECT& rect, float left, float bottom, float right, float top) {
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.bottom, bottom);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.top, top);
}

__KX_RECT windowRectOf(CLinuxDrawer& drawer) {
    // Starts at -1, so a rectangle the drawer failed to fill cannot pass for an empty one.
    __KX_RECT rect = {-1, -1, -1, -1};
    drawer.GetDrawWindowRect(nullptr, &rect);
    return rect;
}

// Every operation that draws lines, with arguments that would draw something on a set-up drawer.
const std::vector<std::pair<std::string, std::function<void(CLinuxDrawer&)>>>& lineOperations() {
    // Static storage lets the lambdas below use the path without capturing it. The path returns to
    // its first point, so the region mark has an inside to point to.
    static const __KXPOINT path[] = {{10, 10}, {100, 10}, {100, 100}, {10, 10}};
    static const std::vector<std::pair<std::string, std::function<void(CLinuxDrawer&)>>> ops = {
        {"DrawLine", [](CLinuxDrawer& d) { d.DrawLine({10, 10}, {100, 100}); }},
        {"DrawPolyLine", [](CLinuxDrawer& d) { d.DrawPolyLine(path, 4); }},
        {"DrawHalfLine", [](CLinuxDrawer& d) { d.DrawHalfLine({10, 10}, {100, 100}); }},
        {"DrawRectangle", [](CLinuxDrawer& d) { d.DrawRectangle({10, 100, 200, 10}, 0); }},
        {"DrawRectangleEx full",
         [](CLinuxDrawer& d) { d.DrawRectangleEx({10, 100, 200, 10}, RECT_BOLDER_FULL, 2); }},
        {"DrawRectangleEx corner",
         [](CLinuxDrawer& d) { d.DrawRectangleEx({10, 100, 200, 10}, RECT_BOLDER_CORNER, 2); }},
        {"DrawArrow", [](CLinuxDrawer& d) { d.DrawArrow({10, 10}, {100, 10}, 10); }},
        {"DrawDirection", [](CLinuxDrawer& d) { d.DrawDirection({10, 50}, {200, 50}, 2, 20); }},
        {"DrawRegionDirection", [](CLinuxDrawer& d) { d.DrawRegionDirection(path, 4, 2, 20); }},
    };
    return ops;
}

}  // namespace

using DrawerSetup = DrawerOnGl;

TEST_F(DrawerSetup, WindowRectIsTheMeasuredSize) {
    expectRect(windowRectOf(*drawer), 0, kHeight, kWidth, 0);
}

TEST(DrawerWithoutWindow, WindowRectIsEmptyBeforeTheFirstSetup) {
    CLinuxDrawer drawer;
    expectRect(windowRectOf(drawer), 0, 0, 0, 0);
    drawer.GetDrawWindowRect(nullptr, nullptr);  // no rectangle to fill: ignored
}

// A window that cannot be measured gives 0 x 0 for that frame, not the size of the last one, and
// its X error never reaches the host's Xlib error handler (whose default ends the process).
TEST_F(DrawerSetup, UnreadableWindowGivesAnEmptyWindowRect) {
    // A successful set-up comes first, so a size left over from it would show as 800 x 600.
    drawer->SetupDrawer(gl.display(), gl.handlePtr());
    {
        XErrorTrap trap(gl.display());
        drawer->SetupDrawer(gl.display(), reinterpret_cast<void*>(0x7ffffff0UL));
        // Zero here means that the drawer dealt with the X error itself and restored the handler
        // that was in place.
        EXPECT_EQ(trap.errors(), 0);
    }
    expectRect(windowRectOf(*drawer), 0, 0, 0, 0);
    EXPECT_FALSE(drawer->bSetUp);
}

// Without a display or a window the drawing area is the host's viewport.
TEST_F(DrawerSetup, WithoutAWindowTheAreaIsTheViewport) {
    // The offset 10, 20 does not appear in the expected rectangle: only the size counts, and the
    // area starts at zero.
    glViewport(10, 20, 320, 200);
    // The template arguments are spelled out because nullptr alone would give the pair another
    // type.
    for (const auto& target : {std::make_pair<void*, void*>(nullptr, gl.handlePtr()),
                               std::make_pair<void*, void*>(gl.display(), nullptr)}) {
        drawer->SetupDrawer(target.first, target.second);
        expectRect(windowRectOf(*drawer), 0, 200, 320, 0);
        EXPECT_FALSE(drawer->drawArea().windowArea);
    }
    glViewport(0, 0, kWidth, kHeight);
}

TEST_F(DrawerSetup, ClientRectIsLeftAsItWas) {
    __KX_RECT rect = {1, 2, 3, 4};
    drawer->GetDrawClientRect(gl.handlePtr(), &rect);
    expectRect(rect, 1, 2, 3, 4);
}

// Set-up turns the target off for the overlay; clean-up turns it on whatever it was before.
TEST_F(DrawerSetup, TextureRectangleIsOffWhileDrawingAndOnAfterClean) {
    for (bool enabledBefore : {true, false}) {
        SCOPED_TRACE(enabledBefore ? "enabled before" : "disabled before");
        if (enabledBefore)
            glEnable(kTextureRectangle);
        else
            glDisable(kTextureRectangle);
        drawer->SetupDrawer(gl.display(), gl.handlePtr());
        EXPECT_FALSE(glIsEnabled(kTextureRectangle));
        drawer->CleanDrawer();
        EXPECT_TRUE(glIsEnabled(kTextureRectangle));
        // Reports errors from the whole round, including the glEnable and glDisable above.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(DrawerSetup, DrawerNeverSetUpDrawsNothing) {
    struct Case {
        const char* name;
        std::function<void(CLinuxDrawer&)> setUp;
    };
    const std::vector<Case> cases = {
        {"never set up", [](CLinuxDrawer&) {}},
        {"no context current",
         [&](CLinuxDrawer& d) {
             // The context is missing only during set-up. It must be current again afterwards,
             // since linesOf itself calls OpenGL.
             gl.release();
             d.SetupDrawer(gl.display(), gl.handlePtr());
             gl.makeCurrent();
         }},
        {"empty viewport",
         [&](CLinuxDrawer& d) {
             // With no window to measure, the zero viewport becomes the area. It is restored at
             // once, so only what the drawer remembers can keep the lines away.
             glViewport(0, 0, 0, 0);
             d.SetupDrawer(nullptr, nullptr);
             glViewport(0, 0, kWidth, kHeight);
         }},
        {"no such window",
         [&](CLinuxDrawer& d) {
             XErrorTrap trap(gl.display());
             d.SetupDrawer(gl.display(), reinterpret_cast<void*>(0x7ffffff0UL));
         }},
    };
    for (const auto& c : cases) {
        // A new drawer for each case, so no earlier set-up can carry over.
        CLinuxDrawer fresh;
        c.setUp(fresh);
        for (const auto& op : lineOperations()) {
            SCOPED_TRACE(std::string(c.name) + ", " + op.first);
            // The fresh drawer must also be the one submitted: with the default, its recorded
            // lines would stay unsent and the result would be empty for the wrong reason.
            EXPECT_TRUE(linesOf([&] { op.second(fresh); }, &fresh).empty());
        }
    }
}

// The control for the case above: the same operations do draw once the drawer is set up.
TEST_F(DrawerSetup, DrawerSetUpDrawsEveryLineOperation) {
    for (const auto& op : lineOperations()) {
        SCOPED_TRACE(op.first);
        EXPECT_FALSE(linesOf([&] { op.second(*drawer); }).empty());
    }
}

TEST_F(DrawerSetup, DoNothingOperationsLeaveStateAlone) {
    // This colour differs from the red passed below, so a drawer that applied its argument would
    // be noticed.
    glColor3f(0.25f, 0.5f, 0.75f);
    const auto lines = linesOf([&] {
        drawer->DrawMultiLineString("abc", {10, 10}, {1, 0, 0}, 20);
        drawer->SetDrawSurfaceParam(1, 2, 3, 4);
    });
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(captured().polygons.empty());
    EXPECT_EQ(captured().bitmaps, 0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[2], 0.75f);
    expectRect(windowRectOf(*drawer), 0, kHeight, kWidth, 0);
}

TEST(DrawerFactory, EveryTypeMakesTheOpenGlDrawer) {
    // The type number does not select anything: known, unknown and negative values give the same
    // class.
    for (int32_t type : {0, 7, -1}) {
        IBaseDrawer* drawer = CreateDrawer(type);
        ASSERT_NE(drawer, nullptr);
        auto* opengl = dynamic_cast<CLinuxDrawer*>(drawer);
        ASSERT_NE(opengl, nullptr) << "type " << type;
        expectRect(windowRectOf(*opengl), 0, 0, 0, 0);
        // A new drawer has a current pen, 3 wide, before SetDrawPen is ever called.
        EXPECT_EQ(opengl->pCurPen->nLineWidth, 3);
        DestroyDrawer(drawer);
    }
    DestroyDrawer(nullptr);
}
