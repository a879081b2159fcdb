#include "context_churn.h"
#include "gl/context_resources.h"
#include "drawer/linux_drawer.h"
#include "text/font_sets.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "base/zr_mutex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Found by the bad-input tables, which open a window per test: a context made at the address of
// a destroyed one was handed that one's glyph textures, whose names may name the new context's
// own textures (the host's video among them) and whose releases would delete them.
TEST(FontContexts, AContextAtTheAddressOfADestroyedOneMakesItsOwnTextures) {
    GlWindow gl(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    int reused = 0;
    {
        ContextChurn churn(gl);
        std::set<GLXContext> seen;
        for (int i = 0; i < 100; ++i) {
            GLXContext context = churn.next();
            ASSERT_NE(context, nullptr);
            if (!seen.insert(context).second) ++reused;
            const auto textures = currentContextTextures();
            ASSERT_NE(textures, nullptr);
            EXPECT_EQ(textures->textureCount(), 0u) << "a destroyed context's glyphs, round " << i;
            CLinuxDrawer drawer;  // its first page, in this context
            drawer.SetupDrawer(gl.display(), gl.handlePtr());
            const __KXPOINT label[5] = {{4, 4}, {60, 4}, {60, 30}, {4, 30}, {4, 4}};
            drawer.DrawString("K", label, 5, {1, 1, 1}, 300);
            drawer.CleanDrawer();
            EXPECT_EQ(textures->textureCount(), 1u);
        }
    }
    RecordProperty("reused_addresses", std::to_string(reused));
    fontSets().clear();
}

}  // namespace
