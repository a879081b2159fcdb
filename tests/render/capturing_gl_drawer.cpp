/*
 * Both overrides note their arguments in a DrawCall and pass capture a lambda that calls the base
 * drawer, so the real drawing runs between the feedback's begin and end. The results are then
 * copied out before the next call reuses feedback_.
 */
#include "capturing_gl_drawer.h"

#include <gtest/gtest.h>

template <typename Draw>
void CapturingGlDrawer::capture(const DrawCall& call, Draw&& draw) {
    feedback_.begin();
    draw();
    // Comes before end(), so that what it submits still falls inside this call's feedback.
    submitRecorded();
    feedback_.end();
    EXPECT_FALSE(feedback_.overflowed);
    captured.push_back({call, feedback_.lines, feedback_.polygons});
}

void CapturingGlDrawer::DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border,
                                        int32_t borderWidth) {
    DrawCall call{DrawCall::RectangleEx};
    call.rect = rect;
    call.border = border;
    call.width = borderWidth;
    capture(call, [&] { CLinuxDrawer::DrawRectangleEx(rect, border, borderWidth); });
}

void CapturingGlDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                                   __KX_COLOR color, int32_t fontSize) {
    DrawCall call{DrawCall::String};
    if (text != nullptr) call.text = text;
    if (points != nullptr) call.points.assign(points, points + count);
    call.color = color;
    call.fontSize = fontSize;
    capture(call, [&] { CLinuxDrawer::DrawString(text, points, count, color, fontSize); });
}
