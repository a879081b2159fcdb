#include "support/gl_window.h"

#include <gtest/gtest.h>

// The fixture itself: a line drawn in window pixels comes back at those pixels, with its colour.
TEST(GlFixture, FeedbackReportsWindowCoordinatesAndColour) {
    GlWindow gl(320, 240);
    ASSERT_TRUE(gl.ok()) << gl.error();
    FeedbackCapture capture;
    capture.begin();
    glColor3f(1.0f, 0.5f, 0.0f);
    glBegin(GL_LINES);
    glVertex2i(10, 20);
    glVertex2i(300, 200);
    glEnd();
    capture.end();
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_FLOAT_EQ(capture.lines[0].a.x, 10);
    EXPECT_FLOAT_EQ(capture.lines[0].a.y, 20);
    EXPECT_FLOAT_EQ(capture.lines[0].b.x, 300);
    EXPECT_FLOAT_EQ(capture.lines[0].b.y, 200);
    EXPECT_FLOAT_EQ(capture.lines[0].a.r, 1.0f);
    EXPECT_NEAR(capture.lines[0].a.g, 0.5f, 1e-6);
}

TEST(GlFixture, ReadPixelsIsTopDown) {
    GlWindow gl(64, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.clear();
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);  // the lower half in GL terms
    glVertex2i(0, 0);
    glVertex2i(64, 0);
    glVertex2i(64, 16);
    glVertex2i(0, 16);
    glEnd();
    const auto pixels = gl.readPixels();
    EXPECT_EQ(pixels[0], 0);                      // top row: black
    EXPECT_EQ(pixels[(31 * 64) * 3], 255);        // bottom row: white
}
