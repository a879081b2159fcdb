// Which backend a context gets, from what it says it is.
#include "gl/gl_context_kind.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the backend table: the four inputs handed to classifyContext, and the backend its
// result must name. The version may be null, as in the last row, so code that prints a row has to
// check it first.
struct KindCase {
    const char* version;
    int profileMask;
    int flags;
    bool compatibilityExtension;
    GlBackendKind expected;
};

// GoogleTest finds this overload through the namespace of KindCase and uses it to describe the
// parameter of a failing row. Streaming a null char pointer is undefined, hence the substitute
// text.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << (c.version != nullptr ? c.version : "(null)") << " mask " << c.profileMask << " flags "
         << c.flags << (c.compatibilityExtension ? " ARB_compatibility" : "");
}

class ContextKind : public ::testing::TestWithParam<KindCase> {};

// Compares the backend alone; the version numbers and capability queries of the result are covered
// by KeepTheVersion.
TEST_P(ContextKind, ChoosesTheBackend) {
    const KindCase& c = GetParam();
    EXPECT_EQ(classifyContext(c.version, c.profileMask, c.flags, c.compatibilityExtension).backend,
              c.expected);
}

constexpr int kCore = kCoreProfileBit;
constexpr int kCompat = kCompatibilityProfileBit;
constexpr int kForward = kForwardCompatibleFlag;

// With an empty prefix and no name generator, tests are numbered by row, as in
// ContextKind.ChoosesTheBackend/0, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    , ContextKind,
    ::testing::Values(
        KindCase{"4.5 (Compatibility Profile) Mesa 22.3.6", kCompat, 0, true,
                 GlBackendKind::FixedFunction},
        KindCase{"4.5 (Core Profile) Mesa 22.3.6", kCore, 0, false, GlBackendKind::Glsl150},
        KindCase{"3.3 (Core Profile) Mesa 22.3.6", kCore, kForward, false, GlBackendKind::Glsl150},
        KindCase{"3.2.0", kCore, 0, false, GlBackendKind::Glsl150},
        // Neither profile bit: the extension decides.
        KindCase{"3.2.0", 0, 0, true, GlBackendKind::FixedFunction},
        KindCase{"3.2.0", 0, 0, false, GlBackendKind::Glsl150},
        KindCase{"3.1 Mesa", 0, 0, true, GlBackendKind::FixedFunction},
        KindCase{"3.1 Mesa", 0, 0, false, GlBackendKind::None},
        KindCase{"3.0 Mesa", 0, 0, false, GlBackendKind::FixedFunction},
        KindCase{"3.0 Mesa", 0, kForward, false, GlBackendKind::None},
        KindCase{"2.1 Mesa 22.3.6", 0, 0, false, GlBackendKind::FixedFunction},
        KindCase{"1.4", 0, 0, false, GlBackendKind::FixedFunction},
        // The profile bits of an ES context mean nothing; its version string says ES.
        KindCase{"OpenGL ES 3.2 Mesa 22.3.6", kCompat, 0, true, GlBackendKind::GlslEs300},
        KindCase{"OpenGL ES 3.0", 0, 0, false, GlBackendKind::GlslEs300},
        KindCase{"OpenGL ES 2.0 Mesa 22.3.6", 0, 0, false, GlBackendKind::None},
        KindCase{"OpenGL ES-CM 1.1 Mesa", 0, 0, false, GlBackendKind::None},
        KindCase{"", 0, 0, false, GlBackendKind::None},
        KindCase{"garbage", kCompat, 0, true, GlBackendKind::None},
        KindCase{nullptr, kCompat, 0, true, GlBackendKind::None}));

// The version must be read past the "OpenGL ES " prefix, giving 3 and 1 here.
TEST(ContextTraits, KeepTheVersion) {
    const GlContextTraits es = classifyContext("OpenGL ES 3.1 Mesa", 0, 0, false);
    EXPECT_TRUE(es.es);
    EXPECT_EQ(es.major, 3);
    EXPECT_EQ(es.minor, 1);
    EXPECT_TRUE(es.hasSamplers());
    // OpenGL ES has no glPolygonMode, whatever its version.
    EXPECT_FALSE(es.hasPolygonMode());
    // Desktop 2.1 lies between two steps: shader programs are core since 2.0, vertex array and
    // framebuffer objects only since 3.0.
    const GlContextTraits old = classifyContext("2.1 Mesa", 0, 0, false);
    EXPECT_FALSE(old.es);
    EXPECT_FALSE(old.hasVertexArrays());
    EXPECT_FALSE(old.hasFramebuffers());
    EXPECT_TRUE(old.hasPrograms());
}

}  // namespace
