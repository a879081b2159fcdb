// Contexts that come and go, one frame each, alternately in a root context's share group and in
// none: what the library made in those of the group is deleted by a later one of the group, so the
// root's group holds no more of its textures and programs, and the heap no more, however many.
#include "egl_share_group.h"
#include "host_scene.h"

#include "gl/context_resources.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

struct GroupObjects {
    int textures = 0;
    int programs = 0;
    bool operator==(const GroupObjects& o) const {
        return textures == o.textures && programs == o.programs;
    }
};

std::ostream& operator<<(std::ostream& out, const GroupObjects& o) {
    return out << o.textures << " textures, " << o.programs << " programs";
}

// Mesa hands out the lowest free names: a few thousand cover whatever the library leaves.
GroupObjects groupObjects() {
    GroupObjects objects;
    for (GLuint name = 1; name <= 4096; ++name) {
        objects.textures += glIsTexture(name) ? 1 : 0;
        objects.programs += glIsProgram(name) ? 1 : 0;
    }
    return objects;
}

int drawIntoFramebuffer(const HostScene& scene) {
    HostFramebuffer framebuffer(200, 150);
    if (!framebuffer.complete()) return -1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene.draw(nullptr, 0) != 0) return -1;
    return litCount(readPicture(200, 150, false));
}

size_t heapInUse() { return mallinfo2().uordblks; }

TEST(ShareGroupChurn, ContextsInAndOutOfARootsGroupLeaveItNothingOfTheirs) {
    EglShareGroup group;
    if (!group.ok()) GTEST_SKIP() << "no surfaceless EGL with OpenGL ES 3";
    HostScene scene(304);
    constexpr int kContexts = 200, kSettled = 20;
    // The root draws too: its own set is kept throughout.
    group.makeCurrent(group.root());
    ASSERT_GT(drawIntoFramebuffer(scene), 100);
    GroupObjects settled;
    size_t heapSettled = 0, setsSettled = 0;
    for (int i = 0; i < kContexts; ++i) {
        SCOPED_TRACE(testing::Message() << "context " << i);
        const EGLContext context = group.make(i % 2 == 0);
        ASSERT_NE(context, EGL_NO_CONTEXT);
        group.makeCurrent(context);
        ASSERT_GT(drawIntoFramebuffer(scene), 100);
        group.destroy(context);
        if (i + 1 != kSettled && i + 1 != kContexts) continue;
        group.makeCurrent(group.root());
        const GroupObjects now = groupObjects();
        group.makeCurrent(EGL_NO_CONTEXT);
        if (i + 1 == kSettled) {
            settled = now;
            heapSettled = heapInUse();
            setsSettled = contextResourceCount();
            continue;
        }
        EXPECT_EQ(now, settled);
        EXPECT_LE(contextResourceCount(), setsSettled);
        // Each context's objects left in the group took about 100 KiB of the heap.
        if (heapSettled != 0) {
            EXPECT_LT(heapInUse(), heapSettled + (4u << 20));
        }
    }
}

}  // namespace
