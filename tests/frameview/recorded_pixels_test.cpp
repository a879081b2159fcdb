// The recorded frame drawn by the pixman renderer of examples/software against the OpenGL path's
// picture of the same frame (glReadPixels), both over a grey of 64 (exact in both: dark plates and
// outlines show against it). The GL side is a core profile, whose GLSL backend draws lines as the
// view's triangles, and a compatibility one, whose GL wide lines light other pixels at the ends
// of sloped lines (drawlist/line_quads.h): that one is compared where lines are upright only.
//
// Measure: a pixel differs when one of its channels differs by more than kRounding (8 of 255:
// blending and bilinear weights rounded otherwise, 7-bit weights in pixman, 8-bit in llvmpipe).
// At most 0.5 % of the pixels may differ, and no channel by more than kStep (64 of 255, a quarter
// of full scale: what one pixel of a glyph's antialiased edge weighs between two texels), so that
// a line or a glyph drawn a pixel off, or a pixel lit that OpenGL leaves dark, fails.
// epoxy's header first: it stands in for GL/gl.h, which the fixtures include.
#include "../hosts/host_contexts.h"
#include "recorded_scene.h"

#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef KESTRIX_SOFTWARE_RENDER
#include "kx_software_render.h"
#endif

namespace {

constexpr int kWidth = 1024, kHeight = 576;  // the demo's window
constexpr int kRounding = 8;
constexpr int kStep = 64;
constexpr double kMaxDifferingFraction = 0.005;
constexpr int kGrey = 64;

struct Look {
    const char* name;
    uint32_t labelFlags;
    recorded::Rect rect;
    bool shapes = false;
    HostProfile profile = HostProfile::Core33;
};

struct Difference {
    long differing = 0;
    int largest = 0;
    int firstX = -1, firstY = -1;
};

Difference compare(const std::vector<unsigned char>& gl, const std::vector<unsigned char>& sw) {
    Difference d;
    for (size_t p = 0; p < gl.size() / 3; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(gl[p * 3 + c] - sw[p * 3 + c]));
        if (worst <= kRounding) continue;
        ++d.differing;
        if (worst > d.largest) {
            d.largest = worst;
            d.firstX = static_cast<int>(p % kWidth);
            d.firstY = static_cast<int>(p / kWidth);
        }
    }
    return d;
}

#ifdef KESTRIX_SOFTWARE_RENDER

// RGB rows from the top down, as GlWindow::readPixels gives them.
std::vector<unsigned char> drawnBySoftware(const KX_FRAME_VIEW& view) {
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    const uint16_t grey = kGrey * 257;
    const pixman_color_t background = {grey, grey, grey, 0xFFFF};
    const pixman_box32_t whole = {0, 0, kWidth, kHeight};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &background, 1, &whole);
    kx_software_renderer* renderer = kx_software_renderer_new();
    const int status = kx_software_render(renderer, &view, image);
    std::vector<unsigned char> rgb;
    if (status == 0) {
        const uint32_t* words = pixman_image_get_data(image);
        const int stride = pixman_image_get_stride(image) / 4;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t w = words[static_cast<size_t>(y) * stride + x];
                rgb.push_back(static_cast<unsigned char>(w >> 16));
                rgb.push_back(static_cast<unsigned char>(w >> 8));
                rgb.push_back(static_cast<unsigned char>(w));
            }
    }
    kx_software_renderer_free(renderer);
    pixman_image_unref(image);
    return rgb;
}

#endif

void setLook(int port, const Look& look, bool onPort) {
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    style.flags = look.labelFlags;
    style.plateAlpha = 160;
    KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    if (look.shapes) recorded::setShapesAndTracks(port);
    if (!onPort) return;
    const recorded::Rect& r = look.rect;
    KX_VIDEO_RECT rect{sizeof(KX_VIDEO_RECT), r.flags, r.x, r.y, r.width, r.height};
    KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
}

class RecordedPixels : public ::testing::TestWithParam<Look> {};

TEST_P(RecordedPixels, SoftwareRendererDrawsTheGlPathsPicture) {
#ifndef KESTRIX_SOFTWARE_RENDER
    GTEST_SKIP() << "examples/software is not built (pixman missing)";
#else
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const Look& look = GetParam();
    GlxHost host(kWidth, kHeight, look.profile);
    ASSERT_TRUE(host.ok()) << host.error();
    OpenPort drawing(73, nothingEnabled());
    ASSERT_TRUE(drawing.ok());
    recorded::feedDemoStreet(drawing.id());
    setLook(drawing.id(), look, true);
    host.makeCurrent();
    if (look.profile == HostProfile::Compatibility) host.setFixedFunctionProjection();
    glClearColor(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(KX_Draw_PTS(drawing.id(), host.display(), host.window(), recorded::demoPts(),
                          recorded::kDemoFrame), 0);
    const std::vector<unsigned char> byGl = readPicture(kWidth, kHeight, true).rgb;
    drawing.close();
    host.release();

    OpenPort recording(74, nothingEnabled());
    ASSERT_TRUE(recording.ok());
    recorded::feedDemoStreet(recording.id());
    setLook(recording.id(), look, false);
    const recorded::Record record = recorded::recordFrame(
        recording.id(), kWidth, kHeight, recorded::kDemoFrame, recorded::demoPts(), look.rect);
    ASSERT_EQ(record.status, 0);
    const std::vector<unsigned char> bySoftware = drawnBySoftware(*record.view);
    ASSERT_EQ(bySoftware.size(), byGl.size());

    // Something is drawn: a plain grey on both sides would compare equal.
    const long lit = static_cast<long>(std::count_if(
        byGl.begin(), byGl.end(), [](unsigned char c) { return std::abs(c - kGrey) > 32; }));
    EXPECT_GT(lit, 5000);
    const Difference d = compare(byGl, bySoftware);
    EXPECT_LE(d.differing, static_cast<long>(kMaxDifferingFraction * kWidth * kHeight));
    EXPECT_LE(d.largest, kStep) << "at " << d.firstX << ", " << d.firstY << " from the top left";
    RecordProperty("differing", std::to_string(d.differing));
    RecordProperty("largest", std::to_string(d.largest));
#endif
}

constexpr uint32_t kLabelStyles =
    KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_NAME_BANDS | KX_LABEL_CONTRAST;

INSTANTIATE_TEST_SUITE_P(
    Looks, RecordedPixels,
    ::testing::Values(Look{"DemoFrame", 0, {}},
                      Look{"LabelStyles", kLabelStyles, {}},
                      Look{"ClippedVideoRectangle", KX_LABEL_PLATE | KX_LABEL_KEEP_INSIDE,
                           {KX_VIDEO_CLIP, 160, 60, 640, 360}},
                      Look{"ShapesAndTracks", KX_LABEL_OUTLINE, {}, true},
                      Look{"ClippedShapes", KX_LABEL_PLATE, {KX_VIDEO_CLIP, 100, 40, 800, 480},
                           true},
                      Look{"DemoFrameFixedFunction", 0, {}, false, HostProfile::Compatibility},
                      Look{"LabelStylesFixedFunction", kLabelStyles, {}, false,
                           HostProfile::Compatibility}),
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace
