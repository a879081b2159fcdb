#pragma once

#include "drawer/linux_drawer.h"
#include "support/gl_segments.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <functional>

// An 800 x 600 window with a drawer set up on it. Captured lines are shifted by a modelview
// translation so that strokes a little above or left of the window (arrow heads at y = -4) stay
// inside the clip volume; segments come back in the drawer's window coordinates.
class DrawerOnGl : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr int kShiftX = 50;
    static constexpr int kShiftY = -100;

    void SetUp() override;
    void TearDown() override;

    // Runs the drawing and returns every line it sent to OpenGL, in order.
    // What the drawer records reaches OpenGL when `submit` (the fixture's drawer when null) submits
    // it, inside the capture.
    std::vector<Segment> linesOf(const std::function<void()>& drawing,
                                 CLinuxDrawer* submit = nullptr);
    // Everything captured by the last linesOf.
    const FeedbackCapture& captured() const { return capture_; }

    GlWindow gl{kWidth, kHeight};
    CLinuxDrawer* drawer = nullptr;

private:
    FeedbackCapture capture_;
};
