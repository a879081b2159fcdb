// Hosts that rebuild their context on a new X connection: the new context often gets the address
// of the destroyed one, and the connection the same resource ids, so that address and GLX id
// together name the old context. Each new one must still get resources of its own, with the
// backend its profile takes.
#include "host_scene.h"

#include "gl/context_resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

TEST(ContextIdentity, AContextWhereADestroyedOneWasGetsResourcesOfItsOwn) {
    std::set<std::pair<const void*, unsigned long>> seen;
    int repeated = 0;
    for (int round = 0; round < 12; ++round) {
        const HostProfile profile = round % 2 == 0 ? HostProfile::Core33 : HostProfile::Compatibility;
        SCOPED_TRACE(testing::Message() << "round " << round);
        GlxHost host(160, 120, profile);
        ASSERT_TRUE(host.ok()) << host.error();
        const GlContextIdentity identity = currentGlContext();
        if (!seen.insert({identity.address, identity.id}).second) ++repeated;
        HostScene scene(100 + round);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(scene.draw(host.display(), host.window()), 0);
        const auto resources = contextResourcesOf(identity);
        ASSERT_NE(resources, nullptr);
        EXPECT_EQ(resources->traits.backend, profile == HostProfile::Core33
                                                 ? GlBackendKind::Glsl150
                                                 : GlBackendKind::FixedFunction);
        EXPECT_GT(litCount(readPicture(160, 120, true)), 100);
    }
    RecordProperty("repeated_identities", std::to_string(repeated));
}

}  // namespace
