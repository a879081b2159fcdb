// Hosts that hold many contexts, make and destroy them in one share group, or load and unload the
// library: each context draws with objects of its own, a context drawn again is not set up again,
// and what the library made in a context is deleted when it is no longer wanted.
#include "egl_share_group.h"
#include "host_scene.h"

#include "gl/context_resources.h"
#include "kestrix.h"
#include "kx_scene.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Names of live objects of one kind in the current context; the library's objects are few and
// Mesa hands out the lowest free names.
int liveNames(GLboolean (*isName)(GLuint)) {
    int live = 0;
    for (GLuint name = 1; name <= 4096; ++name) live += isName(name) ? 1 : 0;
    return live;
}
GLboolean isTexture(GLuint name) { return glIsTexture(name); }
GLboolean isProgram(GLuint name) { return glIsProgram(name); }

struct Objects {
    int textures = 0;
    int programs = 0;
    bool operator==(const Objects& o) const {
        return textures == o.textures && programs == o.programs;
    }
};
Objects liveObjects() { return {liveNames(isTexture), liveNames(isProgram)}; }
std::ostream& operator<<(std::ostream& out, const Objects& o) {
    return out << o.textures << " textures, " << o.programs << " programs";
}

// A camera wall: more contexts than any small cache holds, compatibility and core in turn, drawn
// round after round. The second and later rounds make no object in any of them.
TEST(ContextLifetime, ManyContextsDrawnInTurnKeepTheirObjects) {
    constexpr int kContexts = 20;
    std::vector<std::unique_ptr<GlxHost>> hosts;
    for (int i = 0; i < kContexts; ++i) {
        hosts.push_back(std::make_unique<GlxHost>(
            160, 120, i % 2 == 0 ? HostProfile::Compatibility : HostProfile::Core33));
        ASSERT_TRUE(hosts.back()->ok()) << hosts.back()->error();
        if (i % 2 == 0) hosts.back()->setFixedFunctionProjection();
    }
    HostScene scene(301);
    std::vector<Objects> afterFirst(kContexts);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kContexts; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", context " << i);
            hosts[i]->makeCurrent();
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_EQ(scene.draw(hosts[i]->display(), hosts[i]->window()), 0);
            EXPECT_GT(litCount(readPicture(160, 120, true)), 100);
            const Objects now = liveObjects();
            if (round == 0) {
                afterFirst[i] = now;
            } else {
                EXPECT_EQ(now, afterFirst[i]);
            }
        }
    }
}

// Draws the scene into a framebuffer of the current context: lit pixels, -1 on a GL error.
int drawIntoFramebuffer(const HostScene& scene, int width, int height) {
    HostFramebuffer framebuffer(width, height);
    if (!framebuffer.complete()) return -1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (scene.draw(nullptr, 0) != 0) return -1;
    if (glGetError() != GL_NO_ERROR) return -1;
    return litCount(readPicture(width, height, false));
}

// A context made where a destroyed one of its group was takes the same address and knows the
// group's fences; it still gets a vertex array of its own and draws, and the destroyed one's
// textures and programs, which the group would keep, are deleted.
TEST(ContextLifetime, AContextWhereADestroyedOneOfItsShareGroupWasDrawsWithItsOwnObjects) {
    EglShareGroup group;
    if (!group.ok()) GTEST_SKIP() << "no surfaceless EGL with OpenGL ES 3";
    HostScene scene(302);
    // Mesa hands a destroyed context's address out again now and then (never under ASan, whose
    // allocator holds freed blocks back): enough rounds to meet it.
    constexpr int kRounds = 40;
    std::set<const void*> seen;
    int repeated = 0;
    Objects afterSecond;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        EGLContext context = group.make();
        ASSERT_NE(context, EGL_NO_CONTEXT);
        group.makeCurrent(context);
        if (!seen.insert(currentGlContext().address).second) ++repeated;
        EXPECT_GT(drawIntoFramebuffer(scene, 200, 150), 100);
        group.destroy(context);
        if (round == 1 || round == kRounds - 1) {
            group.makeCurrent(group.root());
            if (round == 1) afterSecond = liveObjects();
            if (round == kRounds - 1) {
                EXPECT_EQ(liveObjects(), afterSecond);
            }
            group.makeCurrent(EGL_NO_CONTEXT);
        }
    }
    RecordProperty("repeated_addresses", std::to_string(repeated));
}

// The same, met at will: a second context of the group reported at the first one's address, its
// host holding vertex arrays of the names the first context's marks have. It gets a set of its
// own, leaves the host's arrays alone and no error behind.
TEST(ContextLifetime, AContextReportedAtAnotherOnesAddressInItsGroupGetsASetOfItsOwn) {
    EglShareGroup group;
    if (!group.ok()) GTEST_SKIP() << "no surfaceless EGL with OpenGL ES 3";
    const EGLContext first = group.make();
    group.makeCurrent(first);
    const GlContextIdentity firstIdentity = currentGlContext();
    const auto firstSet = currentContextResources(firstIdentity);
    ASSERT_TRUE(firstSet);
    const GLuint marked = firstSet->marks.vertexArray;
    ASSERT_NE(marked, 0u);

    const EGLContext second = group.make();
    group.makeCurrent(second);
    std::vector<GLuint> hostArrays(marked);
    glGenVertexArrays(static_cast<GLsizei>(marked), hostArrays.data());
    for (GLuint array : hostArrays) glBindVertexArray(array);
    glBindVertexArray(0);
    ASSERT_TRUE(glIsVertexArray(marked));

    const auto secondSet = currentContextResources(firstIdentity);
    ASSERT_TRUE(secondSet);
    EXPECT_NE(secondSet.get(), firstSet.get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsVertexArray(secondSet->marks.vertexArray));
    for (GLuint array : hostArrays) EXPECT_TRUE(glIsVertexArray(array)) << array;
    EXPECT_EQ(currentContextResources(firstIdentity).get(), secondSet.get());

    glDeleteVertexArrays(static_cast<GLsizei>(marked), hostArrays.data());
    group.destroy(second);
    group.destroy(first);
}

// Heavy text in one context, then in another: the first one's set, and with it whatever it held
// of the text, goes once it is destroyed and another context draws.
TEST(ContextLifetime, ContextsKeepNoCopyOfTheirPagesAndGoWithTheirContext) {
    EglShareGroup contexts;
    if (!contexts.ok()) GTEST_SKIP() << "no surfaceless EGL with OpenGL ES 3";
    HostScene scene(303);
    constexpr int kWidth = 1920, kHeight = 1080;
    EGLContext first = contexts.make(false), second = contexts.make(false);
    ASSERT_NE(first, EGL_NO_CONTEXT);
    ASSERT_NE(second, EGL_NO_CONTEXT);
    contexts.makeCurrent(first);
    ASSERT_GT(drawIntoFramebuffer(scene, kWidth, kHeight), 100);
    const std::weak_ptr<CKXContextResources> firstSet = contextResourcesOf(currentGlContext());
    ASSERT_FALSE(firstSet.expired());
    ASSERT_GT(firstSet.lock()->textures.textureCount(), 0u);
    contexts.makeCurrent(second);
    ASSERT_GT(drawIntoFramebuffer(scene, kWidth, kHeight), 100);
    contexts.destroy(first);
    contexts.makeCurrent(second);
    ASSERT_GT(drawIntoFramebuffer(scene, kWidth, kHeight), 100);
    EXPECT_TRUE(firstSet.expired());
    contexts.destroy(second);
}

}  // namespace
