// Blended lines and filled triangles on every backend, read back: a fill at half opacity lies
// half over the picture below it, a line's opacity goes from one end's to the other's, and the
// host's blending is as it was after the frame.
#include "host_contexts.h"

#include "drawer/linux_drawer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

enum class Kind { FixedFunction, Glsl150, GlslEs300 };

void PrintTo(Kind kind, std::ostream* out) {
    *out << (kind == Kind::FixedFunction ? "FixedFunction"
             : kind == Kind::Glsl150     ? "Glsl150"
                                         : "GlslEs300");
}

// A current host of the kind, cleared to blue, with a drawer set up on it.
class BlendedShapesOn : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::GlslEs300) {
            egl_ = std::make_unique<EglEsHost>();
            if (!egl_->ok()) GTEST_SKIP() << egl_->error();
            framebuffer_ = std::make_unique<HostFramebuffer>(kWidth, kHeight);
            ASSERT_TRUE(framebuffer_->complete());
            glViewport(0, 0, kWidth, kHeight);
        } else {
            if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
            glx_ = std::make_unique<GlxHost>(kWidth, kHeight,
                                             GetParam() == Kind::FixedFunction
                                                 ? HostProfile::Compatibility
                                                 : HostProfile::Core33);
            ASSERT_TRUE(glx_->ok()) << glx_->error();
            if (GetParam() == Kind::FixedFunction) glx_->setFixedFunctionProjection();
        }
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawer_.reset(static_cast<CLinuxDrawer*>(CreateDrawer(0)));
        ASSERT_NE(drawer_, nullptr);
        if (glx_)
            drawer_->SetupDrawer(glx_->display(), reinterpret_cast<void*>(glx_->window()));
        else
            drawer_->SetupDrawer(nullptr, nullptr);
        ASSERT_TRUE(drawer_->bSetUp);
    }
    void TearDown() override {
        drawer_.reset();
        framebuffer_.reset();
        if (egl_) egl_->release();
        if (glx_) glx_->release();
    }
    Picture read() const { return readPicture(kWidth, kHeight, !framebuffer_); }

    struct DrawerGone {
        void operator()(CLinuxDrawer* drawer) const { DestroyDrawer(drawer); }
    };
    std::unique_ptr<CLinuxDrawer, DrawerGone> drawer_;

private:
    std::unique_ptr<GlxHost> glx_;
    std::unique_ptr<EglEsHost> egl_;
    std::unique_ptr<HostFramebuffer> framebuffer_;
};

struct Rgb {
    int r, g, b;
};

Rgb at(const Picture& picture, int x, int y) {
    const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
    return {p[0], p[1], p[2]};
}

void expectNear(const Picture& picture, int x, int y, Rgb expected, int tolerance) {
    const Rgb got = at(picture, x, y);
    EXPECT_NEAR(got.r, expected.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, expected.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, expected.b, tolerance) << "at " << x << "," << y;
}

TEST_P(BlendedShapesOn, FillsAndLinesBlendOverThePicture) {
    // A rectangle of two red triangles at half opacity; a green line fading from opaque to
    // transparent; an opaque white line after them.
    const __KXPOINT quad[] = {{100, 100}, {200, 100}, {200, 160},
                              {100, 100}, {200, 160}, {100, 160}};
    drawer_->FillTriangles(quad, 6, {1.0f, 0.0f, 0.0f}, 0.5f);
    drawer_->DrawBlendedLine({40, 250}, {360, 250}, {{0.0f, 1.0f, 0.0f}, 6.0f, 1.0f, 0.0f});
    __KX_PEN white = {3, {1.0f, 1.0f, 1.0f}};
    drawer_->SetDrawPen(&white);
    drawer_->DrawLine({40, 280}, {360, 280});
    // The host's own blending, which the frame must put back.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDisable(GL_BLEND);
    drawer_->CleanDrawer();
    const Picture picture = read();
    expectNear(picture, 150, 130, {128, 0, 128}, 3);  // half red over blue
    expectNear(picture, 90, 130, {0, 0, 255}, 0);     // beside the fill: untouched
    expectNear(picture, 200, 250, {0, 128, 128}, 8);  // halfway along the line
    expectNear(picture, 48, 250, {0, 249, 6}, 8);     // near its opaque end
    expectNear(picture, 200, 240, {0, 0, 255}, 0);    // above it: untouched
    expectNear(picture, 200, 280, {255, 255, 255}, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_DST_COLOR);
    EXPECT_EQ(destination, GL_ZERO);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, BlendedShapesOn,
                         ::testing::Values(Kind::FixedFunction, Kind::Glsl150, Kind::GlslEs300),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::FixedFunction ? "FixedFunction"
                                    : info.param == Kind::Glsl150     ? "Glsl150"
                                                                      : "GlslEs300";
                         });

}  // namespace
