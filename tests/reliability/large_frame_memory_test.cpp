// The most a frame outlines, a quarter of a million moving cells, in each backend: what the
// library holds for it stays within the header's bound for a frame's lines (about 42 MiB, the
// programmable backend's streaming included), and a small frame after it gives that back.
#include "allocation_counter.h"
#include "gl/context_resources.h"
#include "host_input.h"
#include "hosts/host_contexts.h"
#include "kestrix.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr size_t kMiB = size_t{1} << 20;

enum class Kind { Compatibility, Core, Es };

struct MemoryCase {
    const char* name;
    Kind kind;
    int port;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

// A current context of the kind, drawn into through its window or a framebuffer of its own.
class Host {
public:
    explicit Host(Kind kind) {
        if (kind == Kind::Es) {
            egl_ = std::make_unique<EglEsHost>();
            if (egl_->ok()) framebuffer_ = std::make_unique<HostFramebuffer>(kWidth, kHeight);
            return;
        }
        glx_ = std::make_unique<GlxHost>(
            kWidth, kHeight, kind == Kind::Core ? HostProfile::Core33 : HostProfile::Compatibility);
    }
    ~Host() {
        framebuffer_.reset();
        if (egl_) egl_->release();
        if (glx_) glx_->release();
    }
    bool ok() const { return glx_ ? glx_->ok() : egl_->ok(); }
    int draw(int port, uint32_t frame) const {
        return glx_ ? KX_Draw_PTS(port, glx_->display(), glx_->window(), frame, frame)
                    : KX_Draw_PTS(port, nullptr, 0, frame, frame);
    }

private:
    std::unique_ptr<GlxHost> glx_;
    std::unique_ptr<EglEsHost> egl_;
    std::unique_ptr<HostFramebuffer> framebuffer_;
};

// Bytes in the store of the programmable backend's streaming buffer (0 where there is none).
GLint streamingBufferBytes() {
    const auto context = currentContextResources();
    if (!context || context->program.buffer == 0) return 0;
    GLint bound = 0, size = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    glBindBuffer(GL_ARRAY_BUFFER, context->program.buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
    return size;
}

class LargeMotionFrame : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(LargeMotionFrame, HoldsWithinTheBoundAndGivesItBack) {
    if (GetParam().kind != Kind::Es && !haveDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const int port = GetParam().port;
    Host host(GetParam().kind);
    ASSERT_TRUE(host.ok());
    ASSERT_EQ(KX_Open(port), 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, 1);
    constexpr uint32_t kSmall = 100, kLarge = 200;
    HostGrids grids;
    grids.add(kSmall, kSmall, 4, 4, std::vector<uint8_t>(16, 1))
        .add(kLarge, kLarge, 512, 512, std::vector<uint8_t>(512 * 512, 1));
    ASSERT_EQ(grids.input(port, 0), 0);
    // Warm: the context's objects are made, the port's frame copies have grown.
    ASSERT_EQ(host.draw(port, kSmall), 0);
    const size_t before = allocation_counter::liveBytes();

    ASSERT_EQ(host.draw(port, kLarge), 0);
    const size_t held = allocation_counter::liveBytes() - before;
    // Its recorded lines (about 42 MiB) are kept until a smaller frame: it did draw them.
    EXPECT_GT(held, 30 * kMiB);
    EXPECT_LE(held, 44 * kMiB);
    EXPECT_LE(streamingBufferBytes(), static_cast<GLint>(2 * kMiB));

    ASSERT_EQ(host.draw(port, kSmall), 0);
    EXPECT_LE(allocation_counter::liveBytes() - before, 2 * kMiB);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    KX_Close(port);
}

INSTANTIATE_TEST_SUITE_P(, LargeMotionFrame,
                         ::testing::Values(MemoryCase{"fixed_function", Kind::Compatibility, 93},
                                           MemoryCase{"glsl150", Kind::Core, 94},
                                           MemoryCase{"glsl_es300", Kind::Es, 95}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
