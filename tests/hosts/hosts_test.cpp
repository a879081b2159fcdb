// Hosts of every kind, each drawing the same scene: a GLX 3.3 core-profile context, a GLX
// compatibility context drawing into a framebuffer object of its own that is larger than its
// window, and OpenGL ES 3 on EGL with no X display. Each picture is read back, the overlay must
// lie where the scene puts its boxes, and it must match the fixed-function picture of the same
// scene. On llvmpipe lines match it pixel for pixel and glyphs nearly so: the core profile's
// picture is the fixed-function one exactly, the ES one and the framebuffer's differ in a handful
// of glyph edge pixels by one step of 255. Outlines differ more, by a few steps at glyph edges:
// fixed function samples a texture of a glyph and its outline mixed (in 8 bits), the shaders
// sample the two coverages and mix them after filtering.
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

// Pixels darker than 60 in every channel: what plates and outlines leave.
int darkCount(const Picture& picture) {
    int dark = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        dark += picture.rgb[i] < 60 && picture.rgb[i + 1] < 60 && picture.rgb[i + 2] < 60;
    return dark;
}

// Outlines: under one glyph edge pixel in a hundred differs, and the dark pixels stay as many
// as fixed function's, within one in fifty.
constexpr double kOutlinedDifferingShare = 0.01;
constexpr double kOutlinedDarkShare = 0.02;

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
    const bool outlined = (labelStyle & KX_LABEL_OUTLINE) != 0;
    const double share = outlined ? kOutlinedDifferingShare : kDifferingShare;
    EXPECT_LE(d.differing, static_cast<int>(d.lit * share))
        << d.differing << " of " << d.lit << " lit pixels differ, by up to " << d.largest;
    if (outlined) {
        const int dark = darkCount(result.picture), darkReference = darkCount(reference);
        EXPECT_GT(darkReference, 1000) << "the reference shows its outlines";
        EXPECT_NEAR(dark, darkReference, darkReference * kOutlinedDarkShare);
    }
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

// Plates, outlines and moved label columns: the programmable backend's plates and outlined glyphs
// as the fixed-function ones, over grey, where the dark plates and outlines show. Plates are solid
// glyph quads in every backend: without the outline the pictures match as closely as plain text.
constexpr float kGrey = 0.5f;
constexpr uint32_t kEveryStyle =
    KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;

HostResult glxCoreStyledPicture(int port, uint32_t style) {
    HostResult result;
    GlxHost host(kWidth, kHeight, HostProfile::Core33);
    if (!host.ok()) {
        result.error = host.error();
        return result;
    }
    HostScene scene(port, style);
    glClearColor(kGrey, kGrey, kGrey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    result.status = scene.draw(host.display(), host.window());
    result.picture = readPicture(kWidth, kHeight, true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return result;
}

HostResult eglEsStyledPicture(int port, uint32_t style) {
    HostResult result;
    EglEsHost host;
    if (!host.ok()) {
        result.error = host.error();
        return result;
    }
    HostFramebuffer framebuffer(kWidth, kHeight);
    if (!framebuffer.complete()) {
        result.error = "the host's framebuffer is not complete";
        return result;
    }
    HostScene scene(port, style);
    glClearColor(kGrey, kGrey, kGrey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    result.status = scene.draw(nullptr, 0);
    result.picture = readPicture(kWidth, kHeight, false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return result;
}

TEST(Hosts, GlxCoreProfileDrawsEveryLabelStyleAsFixedFunctionDoes) {
    expectLikeFixedFunction(glxCoreStyledPicture(22, kEveryStyle), "glx_core_label_style", 23,
                            kEveryStyle, kGrey);
}

uint32_t glyphQuadsSent(int port) {
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    KX_Ioctl(port, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats);
    return stats.glyphs;
}

// One quad for a glyph and its outline.
TEST(Hosts, GlxCoreProfileDrawsEachGlyphWithItsOutlineInOneQuad) {
    GlxHost host(kWidth, kHeight, HostProfile::Core33);
    ASSERT_TRUE(host.ok()) << host.error();
    HostScene plain(26), outlined(27, KX_LABEL_OUTLINE);
    ASSERT_EQ(plain.draw(host.display(), host.window()), 0);
    ASSERT_EQ(outlined.draw(host.display(), host.window()), 0);
    EXPECT_GT(glyphQuadsSent(26), 100u);
    EXPECT_EQ(glyphQuadsSent(27), glyphQuadsSent(26));
}

// Dark text on contrast: white plates, and white outlines paired with their glyphs.
TEST(Hosts, GlxCoreProfileDrawsContrastLabelsAsFixedFunctionDoes) {
    const uint32_t style = kEveryStyle | KX_LABEL_CONTRAST;
    expectLikeFixedFunction(glxCoreStyledPicture(28, style), "glx_core_contrast", 29, style, kGrey);
}

TEST(Hosts, GlxCoreProfileDrawsPlatesAsFixedFunctionDoes) {
    const uint32_t style = kEveryStyle & ~KX_LABEL_OUTLINE;
    expectLikeFixedFunction(glxCoreStyledPicture(24, style), "glx_core_plates", 25, style, kGrey);
}

TEST(Hosts, EglOpenGlEsDrawsEveryLabelStyleAsFixedFunctionDoes) {
    expectLikeFixedFunction(eglEsStyledPicture(42, kEveryStyle), "egl_es_label_style", 43,
                            kEveryStyle, kGrey);
}

TEST(Hosts, EglOpenGlEsDrawsPlatesAsFixedFunctionDoes) {
    const uint32_t style = kEveryStyle & ~KX_LABEL_OUTLINE;
    expectLikeFixedFunction(eglEsStyledPicture(44, style), "egl_es_plates", 45, style, kGrey);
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
