/*
 * Turns text drawing into lists of glyph boxes and compares them, and measures lit pixels in an
 * image. Drawing runs inside OpenGL feedback, where polygons come back as vertices, and each
 * polygon is reduced to its bounds. The expected boxes go through the same capture as the actual
 * ones, so both sides share projection and rounding. These helpers need a current OpenGL context,
 * except for the comparison, the drawer sizing and the pixel count.
 */
#include "support/text_capture.h"

#include "gl/context_resources.h"
#include "gl/draw_backend.h"
#include "drawer/linux_drawer.h"
#include "text/recording_font.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

std::ostream& operator<<(std::ostream& out, const GlyphBox& box) {
    return out << "[" << box.minX << ", " << box.minY << " .. " << box.maxX << ", " << box.maxY
               << "]";
}

std::vector<GlyphBox> glyphBoxesOf(const std::function<void()>& draw) {
    FeedbackCapture capture;
    capture.begin();
    draw();
    capture.end();
    // An overflowed buffer would leave the list incomplete, so it fails the test here rather than
    // as a puzzling count later.
    EXPECT_FALSE(capture.overflowed);
    std::vector<GlyphBox> boxes;
    for (const FeedbackPolygon& polygon : capture.polygons)
        boxes.push_back({polygon.minX(), polygon.minY(), polygon.maxX(), polygon.maxY()});
    return boxes;
}

std::vector<GlyphBox> referenceGlyphBoxes(FTFont& font, const wchar_t* text, int length, float x,
                                          float y) {
    // The library's own fonts record their quads; they reach OpenGL through the backend.
    if (auto* recording = dynamic_cast<CKXRecordingFont*>(&font)) {
        // Recording sends nothing to OpenGL, so it can happen before the capture; submitting the
        // list has to happen inside it. Without context resources nothing is submitted and the
        // result is empty.
        CKXDrawList list;
        GlyphTarget target;
        target.list = &list;
        target.at.originX = x;
        target.at.originY = y;
        recording->record(text, length, target);
        return glyphBoxesOf([&] {
            if (auto context = currentContextResources())
                makeFixedFunctionBackend()->submit(list, *context, DrawArea{});
        });
    }
    // Other fonts draw at once, so the origin is set through the modelview matrix, which is pushed
    // and popped to leave the caller's matrix unchanged.
    return glyphBoxesOf([&] {
        glPushMatrix();
        glTranslatef(x, y, 0.0f);
        font.Render(text, length, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
        glPopMatrix();
    });
}

void expectSameBoxes(const std::vector<GlyphBox>& actual, const std::vector<GlyphBox>& expected,
                     float tolerance) {
    // A size mismatch returns from this helper at once, which keeps the loop from indexing past
    // the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        const GlyphBox& a = actual[i];
        const GlyphBox& e = expected[i];
        const bool same = std::fabs(a.minX - e.minX) <= tolerance &&
                          std::fabs(a.minY - e.minY) <= tolerance &&
                          std::fabs(a.maxX - e.maxX) <= tolerance &&
                          std::fabs(a.maxY - e.maxY) <= tolerance;
        EXPECT_TRUE(same) << "glyph " << i << ": " << a << " expected " << e;
    }
}

void sizeDrawerFor(CLinuxDrawer& drawer, const GlWindow& window) {
    drawer.nWidth = window.width();
    drawer.nHeight = window.height();
    drawer.bSetUp = true;
}

LitPixels litPixels(const std::vector<unsigned char>& rgb, int width, int height, int threshold) {
    LitPixels lit;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            if (p[0] <= threshold && p[1] <= threshold && p[2] <= threshold) continue;
            // The first lit pixel seeds the box. The minima start at 0, so taking std::min alone
            // would leave them there. With no lit pixel, the maxima stay at -1 and the box is
            // empty.
            if (lit.count == 0) {
                lit.minX = lit.maxX = x;
                lit.minY = lit.maxY = y;
            }
            ++lit.count;
            lit.minX = std::min(lit.minX, x);
            lit.maxX = std::max(lit.maxX, x);
            lit.minY = std::min(lit.minY, y);
            lit.maxY = std::max(lit.maxY, y);
            // Red must lead both other channels by at least 32: with red 200, a green of 168 still
            // passes and 169 clears allRed.
            if (p[1] + 32 > p[0] || p[2] + 32 > p[0]) lit.allRed = false;
        }
    }
    return lit;
}
