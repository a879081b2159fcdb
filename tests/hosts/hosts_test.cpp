// Hosts of every kind, each drawing the same scene: a GLX 3.3 core-profile context, a GLX
// compatibility context drawing into a framebuffer object of its own that is larger than its
// window, and OpenGL ES 3 on EGL with no X display. Each picture is read back, the overlay must
// lie where the scene puts its boxes, and it must match the fixed-function picture of the same
// scene. On llvmpipe lines match it pixel for pixel and glyphs nearly so: the core profile's
// picture is the fixed-function one exactly, the ES one and the framebuffer's differ in a handful
// of glyph edge pixels by one step of 255.
#include "host_scene.h"
#include "kestrix.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;
// Glyph edge pixels may round apart by this much per channel between the backends...
constexpr int kChannelTolerance = 1;
// ...and no more than this share of the lit pixels (about 15 000 here) may differ by more.
constexpr double kDifferingShare = 0.001;

struct HostResult {
    std::string error;
    Picture picture;
    int status = -1;
};

void expectLikeFixedFunction(const HostResult& result, const char* name, int port,
                             uint32_t labelStyle = 0, float grey = 0.0f) {
    ASSERT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.status, 0);
    const Picture reference = fixedFunctionPicture(result.picture.width, result.picture.height,
                                                   port, labelStyle, grey);
    ASSERT_GT(litCount(reference), 1000) << "the reference picture shows no overlay";
    savePicture(result.picture, name);
    savePicture(reference, std::string(name) + "_reference");
    const PictureDifference d = compare(result.picture, reference, kChannelTolerance);
    EXPECT_LE(d.differing, static_cast<int>(d.lit * kDifferingShare))
        << d.differing << " of " << d.lit << " lit pixels differ, by up to " << d.largest;
    for (const auto& corner : sceneBoxCorners(result.picture.width, result.picture.height))
        EXPECT_TRUE(litNear(result.picture, corner.first, corner.second, 3))
            << "no box corner near " << corner.first << ", " << corner.second;
}

TEST(Hosts, GlxCoreProfileDrawsTheFixedFunctionPicture) {
    HostResult result;
    {
        GlxHost host(kWidth, kHeight, HostProfile::Core33);
        ASSERT_TRUE(host.ok()) << host.error();
        HostScene scene(20);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        result.status = scene.draw(host.display(), host.window());
        result.picture = readPicture(kWidth, kHeight, true);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    expectLikeFixedFunction(result, "glx_core", 21);
}

// Plates, outlines and moved label columns: the programmable backend's blended fills and outline
// glyphs as the fixed-function ones, over grey, where the dark plates and outlines show.
constexpr float kGrey = 0.5f;
TEST(Hosts, GlxCoreProfileDrawsEveryLabelStyleAsFixedFunctionDoes) {
    const uint32_t style = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;
    HostResult result;
    {
        GlxHost host(kWidth, kHeight, HostProfile::Core33);
        ASSERT_TRUE(host.ok()) << host.error();
        HostScene scene(22, style);
        glClearColor(kGrey, kGrey, kGrey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        result.status = scene.draw(host.display(), host.window());
        result.picture = readPicture(kWidth, kHeight, true);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    expectLikeFixedFunction(result, "glx_core_label_style", 23, style, kGrey);
}

// The drawing area is the host's viewport over its framebuffer, not the window.
TEST(Hosts, GlxCompatibilityIntoAFramebufferLargerThanTheWindow) {
    HostResult result;
    {
        GlxHost host(320, 240, HostProfile::Compatibility);
        ASSERT_TRUE(host.ok()) << host.error();
        HostFramebuffer framebuffer(kWidth, kHeight);
        ASSERT_TRUE(framebuffer.complete());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        HostScene scene(30);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        result.status = scene.draw(host.display(), host.window());
        result.picture = readPicture(kWidth, kHeight, false);
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), framebuffer.name());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    expectLikeFixedFunction(result, "glx_framebuffer", 31);
}

TEST(Hosts, EglOpenGlEsWithoutADisplayDrawsTheFixedFunctionPicture) {
    HostResult result;
    {
        EglEsHost host;
        ASSERT_TRUE(host.ok()) << host.error();
        HostFramebuffer framebuffer(kWidth, kHeight);
        ASSERT_TRUE(framebuffer.complete());
        HostScene scene(40);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        result.status = scene.draw(nullptr, 0);
        result.picture = readPicture(kWidth, kHeight, false);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    expectLikeFixedFunction(result, "egl_es", 41);
}

}  // namespace
