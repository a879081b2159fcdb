/*
 * Builds face records from window pixels, sets and reads port options, and draws a port either in
 * feedback mode or to pixels. Each drawing helper makes the window's context current and sets the
 * projection before KX_Draw_PTS. Frame statistics are read separately, after the draw they are
 * meant to describe.
 */
#include "support/port_scene.h"

namespace portscene {

RV_KX_OBJECT_FACE faceAt(const GlWindow& gl, float left, float top, float width, float height,
                         uint32_t color, uint8_t mask, uint8_t maskEx) {
    const float ux = static_cast<float>(KX_ANALYSIS_SPACE) / static_cast<float>(gl.width());
    const float uy = static_cast<float>(KX_ANALYSIS_SPACE) / static_cast<float>(gl.height());
    RV_KX_OBJECT_FACE face{};
    face.dwColor = color;
    // Half sizes are truncated first and the centre is built from them, so rounding moves the
    // right and bottom edges, not the left and top. At 2.5 units a pixel, left 40 and width 81
    // give half 101 and centre 201, which puts the left edge at 100 = 40 * 2.5.
    face.nHalfWidth = static_cast<int16_t>(width * ux / 2);
    face.nHalfHeight = static_cast<int16_t>(height * uy / 2);
    face.nCenterX = static_cast<int16_t>(left * ux + static_cast<float>(face.nHalfWidth));
    face.nCenterY = static_cast<int16_t>(top * uy + static_cast<float>(face.nHalfHeight));
    face.byShowMask = mask;
    face.byShowMaskEx = maskEx;
    // Label tests count the characters of these values, such as "ID=4711" and "CONF=93", so
    // another number of digits changes their expected glyph counts.
    face.nID = 4711;
    face.byConfidence = 93;
    face.byQuality = 77;
    face.fYaw = 0.25f;
    face.fFuzzy = 0.5f;
    face.nSize = 96;
    face.fScore = 0.75f;
    face.fTemperature = 36.6f;
    return face;
}

int setLabelStyle(int port, uint32_t flags, uint8_t plateAlpha) {
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    style.flags = flags;
    style.plateAlpha = plateAlpha;
    return KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
}

KX_FRAME_STATS frameStats(int port) {
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    KX_Ioctl(port, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats);
    return stats;
}

FeedbackCapture drawInFeedback(GlWindow& gl, int port, int widen, uint32_t pts, uint32_t frame) {
    gl.makeCurrent();
    gl.setHostProjection();
    const double w = gl.width(), h = gl.height(), margin = (widen - 1) / 2.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With widen 3 the margin is 1, so an 800 pixel window shows x from -800 to 1600; with widen 1
    // this is the plain window.
    glOrtho(-margin * w, (1 + margin) * w, -margin * h, (1 + margin) * h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    gl.clear();
    FeedbackCapture capture(1 << 22);
    capture.begin();
    KX_Draw_PTS(port, gl.display(), gl.handle(), pts, frame);
    capture.end();
    gl.setHostProjection();
    auto back = [&](FeedbackVertex& v) {
        // Undoes the widened projection: at width 800 and widen 3, x = 0 is captured at 266.67,
        // and 266.67 * 3 - 800 gives 0 again.
        v.x = static_cast<float>(v.x * widen - margin * w);
        v.y = static_cast<float>(v.y * widen - margin * h);
    };
    for (FeedbackLine& line : capture.lines) back(line.a), back(line.b);
    for (FeedbackPolygon& polygon : capture.polygons)
        for (FeedbackVertex& v : polygon.vertices) back(v);
    return capture;
}

int draw(GlWindow& gl, int port, uint32_t pts, uint32_t frame) {
    gl.makeCurrent();
    gl.setHostProjection();
    return KX_Draw_PTS(port, gl.display(), gl.handle(), pts, frame);
}

std::vector<unsigned char> drawToPixels(GlWindow& gl, int port, float grey, uint32_t pts,
                                        uint32_t frame) {
    // Clearing acts on the current context, so this must come before it even though draw() makes
    // the context current again.
    gl.makeCurrent();
    gl.clear(grey, grey, grey);
    draw(gl, port, pts, frame);
    return gl.readPixels();
}

}  // namespace portscene
