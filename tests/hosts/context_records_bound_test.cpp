// More live contexts drawn in turn than the library keeps sets for (a smaller bound here, as a
// camera wall of hundreds meets the real one): a context drawn again after its set was dropped
// has its old objects deleted before it is set up anew, so each context holds one set of the
// library's objects round after round; past the bound of dropped records, the oldest is forgotten
// and said so, and drawing goes on.
#include "egl_share_group.h"
#include "host_scene.h"

#include "gl/context_resources.h"
#include "kestrix.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct ContextObjects {
    int textures = 0, programs = 0, vertexArrays = 0, buffers = 0;
    bool operator==(const ContextObjects& o) const {
        return textures == o.textures && programs == o.programs &&
               vertexArrays == o.vertexArrays && buffers == o.buffers;
    }
};

std::ostream& operator<<(std::ostream& out, const ContextObjects& o) {
    return out << o.textures << " textures, " << o.programs << " programs, " << o.vertexArrays
               << " vertex arrays, " << o.buffers << " buffers";
}

ContextObjects contextObjects() {
    ContextObjects objects;
    for (GLuint name = 1; name <= 1024; ++name) {
        objects.textures += glIsTexture(name) ? 1 : 0;
        objects.programs += glIsProgram(name) ? 1 : 0;
        objects.vertexArrays += glIsVertexArray(name) ? 1 : 0;
        objects.buffers += glIsBuffer(name) ? 1 : 0;
    }
    return objects;
}

// Each context has a framebuffer of its own, bound while it draws.
struct DrawnContext {
    EGLContext context;
    GLuint framebuffer = 0, colour = 0;
};

class BoundedRecords {
public:
    BoundedRecords(size_t sets, size_t dropped) {
        forgetContextTextures();
        boundContextRecordsForTests(sets, dropped);
    }
    ~BoundedRecords() {
        boundContextRecordsForTests(0, 0);
        forgetContextTextures();
    }
};

int drawOnce(EglShareGroup& group, DrawnContext& drawn, const HostScene& scene) {
    group.makeCurrent(drawn.context);
    if (drawn.framebuffer == 0) {
        glGenRenderbuffers(1, &drawn.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, drawn.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 160, 120);
        glGenFramebuffers(1, &drawn.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, drawn.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  drawn.colour);
        glViewport(0, 0, 160, 120);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene.draw(nullptr, 0) != 0) return -1;
    return litCount(readPicture(160, 120, false));
}

struct BoundCase {
    const char* name;
    size_t sets, dropped;
    int contexts;
    bool forgets;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

const BoundCase kBoundCases[] = {
    {"DroppedRecordsWithinTheirBound", 4, 16, 10, false},
    {"PastTheBoundOfDroppedRecords", 3, 2, 8, true},
};

class ContextRecordsBound : public testing::TestWithParam<BoundCase> {};

TEST_P(ContextRecordsBound, ContextsDrawnInTurnHoldOneSetEachRoundAfterRound) {
    const BoundCase& bound = GetParam();
    EglShareGroup group;
    if (!group.ok()) GTEST_SKIP() << "no surfaceless EGL with OpenGL ES 3";
    HostScene scene(305);
    BoundedRecords records(bound.sets, bound.dropped);
    LogCapture capture;
    KX_SetLogOption(11);  // the warning is for hosts that ask for warnings
    std::vector<DrawnContext> contexts(bound.contexts);
    for (DrawnContext& drawn : contexts) {
        drawn.context = group.make(false);
        ASSERT_NE(drawn.context, EGL_NO_CONTEXT);
    }
    std::vector<ContextObjects> afterFirst(contexts.size());
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < contexts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", context " << i);
            ASSERT_GT(drawOnce(group, contexts[i], scene), 100);
            const ContextObjects now = contextObjects();
            if (round == 0) {
                afterFirst[i] = now;
            } else if (!bound.forgets) {
                EXPECT_EQ(now, afterFirst[i]);
            }
            const ContextRecordCounts counts = contextRecordCounts();
            EXPECT_LE(counts.sets, bound.sets);
            EXPECT_LE(counts.dropped, bound.dropped);
        }
    }
    const std::vector<std::string> lines = capture.stop();
    const bool warned = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("drawn in turn") != std::string::npos;
    });
    EXPECT_EQ(contextRecordCounts().forgotten > 0, bound.forgets);
    EXPECT_EQ(warned, bound.forgets);
    for (DrawnContext& drawn : contexts) group.destroy(drawn.context);
}

INSTANTIATE_TEST_SUITE_P(Bounds, ContextRecordsBound, testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
