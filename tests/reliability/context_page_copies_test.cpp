#include "allocation_counter.h"
#include "gl/context_resources.h"
#include "drawer/linux_drawer.h"
#include "text/font_sets.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "base/zr_mutex.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Chinese names at a large size: glyphs on many pages of the atlas.
void drawHeavyText(GlWindow& window) {
    static const char* const kNames[] = {"\xE5\xBC\xA0\xE4\xB8\x89\xE6\x9D\x8E\xE5\x9B\x9B",
                                         "\xE7\x8E\x8B\xE4\xBA\x94\xE8\xB5\xB5\xE5\x85\xAD",
                                         "\xE9\x99\x88\xE4\xB8\x83\xE5\x91\xA8\xE5\x85\xAB",
                                         "\xE5\x90\xB4\xE4\xB9\x9D\xE9\x83\x91\xE5\x8D\x81"};
    CLinuxDrawer drawer;
    drawer.SetupDrawer(window.display(), window.handlePtr());
    float y = 10;
    for (const char* name : kNames) {
        const __KXPOINT label[5] = {{10, y}, {900, y}, {900, y + 120}, {10, y + 120}, {10, y}};
        drawer.DrawString(name, label, 5, {1, 1, 1}, 120);
        y += 130;
    }
    drawer.CleanDrawer();
}

// What a second context adds when it draws text the first one drew: textures of its
// own in the GL, and no copy of their pages in the library.
TEST(ContextPageCopies, AContextKeepsNoCopyOfThePagesItUploaded) {
    GlWindow first(1024, 600);
    ASSERT_TRUE(first.ok()) << first.error();
    drawHeavyText(first);
    GlWindow second(1024, 600);
    ASSERT_TRUE(second.ok()) << second.error();
    second.makeCurrent();
    {
        // The context is set up, its first page uploaded, llvmpipe's textured variant built.
        CLinuxDrawer drawer;
        drawer.SetupDrawer(second.display(), second.handlePtr());
        const __KXPOINT label[5] = {{4, 4}, {60, 4}, {60, 30}, {4, 30}, {4, 4}};
        drawer.DrawString("K", label, 5, {1, 1, 1}, 120);
        drawer.CleanDrawer();
    }
    const auto textures = currentContextTextures();
    ASSERT_NE(textures, nullptr);
    const size_t texturesBefore = textures->textureBytes();
    const size_t liveBefore = allocation_counter::liveBytes();
    drawHeavyText(second);
    const size_t uploaded = textures->textureBytes() - texturesBefore;
    const size_t kept = allocation_counter::liveBytes() - liveBefore;
    RecordProperty("uploaded_bytes", std::to_string(uploaded));
    RecordProperty("kept_bytes", std::to_string(kept));
    ASSERT_GT(uploaded, 256u * 256u) << "the names took less than two pages";
    EXPECT_LT(kept, uploaded / 4) << "uploaded " << uploaded;
    fontSets().clear();
}

}  // namespace
