// Blended lines and filled triangles on every backend, read back: a fill at half opacity lies
// half over the picture below it, a line's opacity goes from one end's to the other's, and the
// host's blending is as it was after the frame.
#include "backend_host.h"

#include "drawer/linux_drawer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A current host of the kind, cleared to blue, with a drawer set up on it.
class BlendedShapesOn : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        host_ = std::make_unique<BackendHost>(GetParam(), kWidth, kHeight);
        if (!host_->skipReason().empty()) GTEST_SKIP() << host_->skipReason();
        ASSERT_TRUE(host_->ok()) << host_->error();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawer_.reset(static_cast<CLinuxDrawer*>(CreateDrawer(0)));
        ASSERT_NE(drawer_, nullptr);
        drawer_->SetupDrawer(host_->display(), reinterpret_cast<void*>(host_->window()));
        ASSERT_TRUE(drawer_->bSetUp);
    }
    void TearDown() override {
        drawer_.reset();
        host_.reset();
    }
    Picture read() const { return host_->read(); }

    struct DrawerGone {
        void operator()(CLinuxDrawer* drawer) const { DestroyDrawer(drawer); }
    };
    std::unique_ptr<CLinuxDrawer, DrawerGone> drawer_;

private:
    std::unique_ptr<BackendHost> host_;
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
                         [](const auto& info) { return std::string(kindName(info.param)); });

}  // namespace
