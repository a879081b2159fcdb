#include "context_churn.h"
#include "drawer/paged_texture_font.h"
#include "drawer/text_font_cache.h"
#include "drawer/text_lock.h"
#include "registry/zr_mutex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Found by the bad-input tables, which open a window per test: a context made at the address of
// a destroyed one was handed that one's fonts, whose texture names may name the new context's own
// textures (the host's video among them) and whose queued releases would delete them.
TEST(FontContexts, AContextAtTheAddressOfADestroyedOneBuildsItsOwnFonts) {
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
            ZR_Guard guard(&textLock());
            auto* font = static_cast<CKXPagedTextureFont*>(textFontCache().fontFor(20));
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->pages().pageCount(), 0u) << "a destroyed context's glyphs, round " << i;
            static_cast<FTFont*>(font)->Render(L"K");  // its first page, in this context
        }
    }
    RecordProperty("reused_addresses", std::to_string(reused));
    ZR_Guard guard(&textLock());
    textFontCache().clear();
}

}  // namespace
