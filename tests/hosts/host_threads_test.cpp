// Two threads drawing at once, one into a GLX core-profile context and one into a compatibility
// context: each context gets its own backend, glyph textures and objects, and each picture is the
// one that context draws on its own.
#include "host_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 40;

struct ThreadResult {
    std::string error;
    Picture last;
    int failedDraws = 0;
};

void drawFrames(HostProfile profile, const HostScene* scene, ThreadResult* result) {
    GlxHost host(kWidth, kHeight, profile);
    if (!host.ok()) {
        result->error = host.error();
        return;
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (scene->draw(host.display(), host.window()) != 0) ++result->failedDraws;
    }
    result->last = readPicture(kWidth, kHeight, true);
}

Picture drawnAlone(HostProfile profile, int port) {
    HostScene scene(port);
    ThreadResult result;
    drawFrames(profile, &scene, &result);
    return result.last;
}

TEST(HostThreads, CoreAndCompatibilityContextsDrawAtOnce) {
    const std::array<HostProfile, 2> profiles = {HostProfile::Core33, HostProfile::Compatibility};
    std::array<Picture, 2> alone = {drawnAlone(profiles[0], 90), drawnAlone(profiles[1], 91)};
    const HostScene core(92), compatibility(93);
    std::array<ThreadResult, 2> results;
    std::thread one(drawFrames, profiles[0], &core, &results[0]);
    std::thread two(drawFrames, profiles[1], &compatibility, &results[1]);
    one.join();
    two.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "core profile" : "compatibility profile");
        ASSERT_TRUE(results[i].error.empty()) << results[i].error;
        EXPECT_EQ(results[i].failedDraws, 0);
        ASSERT_GT(litCount(alone[i]), 1000);
        const PictureDifference d = compare(results[i].last, alone[i], 0);
        EXPECT_EQ(d.differing, 0) << "by up to " << d.largest;
        for (const auto& corner : sceneBoxCorners(kWidth, kHeight))
            EXPECT_TRUE(litNear(results[i].last, corner.first, corner.second, 3));
    }
}

}  // namespace
