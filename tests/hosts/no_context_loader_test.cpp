// A draw with no context current asks the dynamic loader nothing after its first: each try takes
// the loader's lock and maps its cache, and so waits while another thread maps or frees memory
// (a port closing with its grids). A host without EGL is met by naming a library that is not
// loaded; a host that loads EGL after its first frame still gets its EGL context drawn into.
#include "host_scene.h"

#include "gl/gl_context_identity.h"
#include "kestrix.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr const char* kAbsentEgl = "libkestrix-test-absent-egl.so.1";

// Puts the process's EGL back for the tests that follow.
struct WithoutEgl {
    WithoutEgl() { lookUpEglInForTests(kAbsentEgl, true); }
    ~WithoutEgl() { lookUpEglInForTests("libEGL.so.1", true); }
};

TEST(NoContextLoader, DrawsWithNoContextAskTheLoaderNothingAfterTheFirst) {
    GlxHost host(160, 120, HostProfile::Compatibility);
    ASSERT_TRUE(host.ok()) << host.error();
    host.release();
    HostScene scene(81);
    struct Target {
        const char* name;
        bool withEgl;
        void* display;
        unsigned long window;
    };
    for (const Target& target : {Target{"window", false, host.display(), host.window()},
                                 Target{"no window", false, nullptr, 0},
                                 Target{"window, the process's own EGL", true, host.display(), host.window()}}) {
        SCOPED_TRACE(target.name);
        std::unique_ptr<WithoutEgl> withoutEgl;
        if (!target.withEgl) withoutEgl = std::make_unique<WithoutEgl>();
        size_t afterFirst = 0, afterAll = 0;
        int drawn = -1;
        std::thread([&] {
            drawn = scene.draw(target.display, target.window);
            afterFirst = contextLibraryLookups();
            for (int i = 0; i < 50; ++i) {
                drawn = std::max(drawn, scene.draw(target.display, target.window));
                drawn = std::max(drawn, KX_Draw(81, target.display, target.window, 0));
            }
            afterAll = contextLibraryLookups();
        }).join();
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(afterAll, afterFirst);
    }
}

TEST(NoContextLoader, AnEglContextOfAHostThatLoadedEglAfterItsFirstFrameIsDrawnInto) {
    HostScene scene(82);
    WithoutEgl withoutEgl;
    std::thread([&] { EXPECT_EQ(scene.draw(nullptr, 0), 0); }).join();
    // EGL comes now: the library's name for it is found from here on.
    lookUpEglInForTests("libEGL.so.1", false);
    EglEsHost host;
    if (!host.ok()) GTEST_SKIP() << host.error();
    {
        HostFramebuffer framebuffer(200, 150);
        ASSERT_TRUE(framebuffer.complete());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(scene.draw(nullptr, 0), 0);
        EXPECT_GT(litCount(readPicture(200, 150, false)), 100);
    }
    host.release();
}

}  // namespace
