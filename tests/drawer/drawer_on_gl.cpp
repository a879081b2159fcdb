/*
 * Gives each test a drawer set up on its own window, and captures the lines that a drawing call
 * sends to OpenGL.
 */
#include "drawer_on_gl.h"

void DrawerOnGl::SetUp() {
    ASSERT_TRUE(gl.ok()) << gl.error();
    drawer = static_cast<CLinuxDrawer*>(CreateDrawer(0));
    ASSERT_NE(drawer, nullptr);
    drawer->SetupDrawer(gl.display(), gl.handlePtr());
}

void DrawerOnGl::TearDown() {
    DestroyDrawer(drawer);
    drawer = nullptr;
}

std::vector<Segment> DrawerOnGl::linesOf(const std::function<void()>& drawing,
                                         CLinuxDrawer* submit) {
    glMatrixMode(GL_MODELVIEW);
    // Saves the matrix, so the shift ends with this call instead of adding up over several
    // captures.
    glPushMatrix();
    glTranslatef(kShiftX, kShiftY, 0);
    capture_.begin();
    drawing();
    (submit != nullptr ? submit : drawer)->submitRecorded();
    capture_.end();
    glPopMatrix();
    EXPECT_FALSE(capture_.overflowed);
    return topDownSegments(capture_, kHeight, kShiftX, kShiftY);
}
