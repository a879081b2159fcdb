// The atlas makes room least recently used page first, and never takes a page that a frame being
// drawn may sample; a released font's pages such a frame uses stay until it ends. Pages of 2048 x
// 2048 (4 MiB, one glyph each) fill the 32 MiB bound in eight.
#include "text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kSide = 2000;  // a glyph too big for a shared page: a page of its own

class AtlasRoom : public ::testing::Test {
protected:
    uint32_t placeBig(uint32_t owner) {
        CKXGlyphAtlas::Place place;
        EXPECT_TRUE(atlas.place(owner, kSide, kSide, bitmap.data(), kSide, &place));
        return place.page;
    }
    std::vector<uint32_t> fill(uint32_t owner) {
        std::vector<uint32_t> pages;
        for (size_t i = 0; i < CKXGlyphAtlas::kMaxBytes / (2048 * 2048); ++i)
            pages.push_back(placeBig(owner));
        return pages;
    }

    CKXGlyphAtlas atlas;
    std::vector<unsigned char> bitmap = std::vector<unsigned char>(kSide * kSide, 255);
};

TEST_F(AtlasRoom, ANewPageTakesTheLeastRecentlyUsedOne) {
    const uint32_t owner = atlas.newOwner();
    const std::vector<uint32_t> pages = fill(owner);
    ASSERT_TRUE(atlas.use(pages[0]));
    const uint32_t added = placeBig(owner);
    EXPECT_TRUE(atlas.alive(pages[0])) << "used last but one";
    EXPECT_FALSE(atlas.alive(pages[1])) << "the least recently used";
    EXPECT_TRUE(atlas.alive(pages[2]));
    EXPECT_TRUE(atlas.alive(added));
    EXPECT_LE(atlas.bytes(), CKXGlyphAtlas::kMaxBytes);
}

TEST_F(AtlasRoom, PagesAFrameUsesStayWhileItIsDrawn) {
    const uint32_t owner = atlas.newOwner();
    const std::vector<uint32_t> pages = fill(owner);
    const uint64_t frame = atlas.frameBegun();
    for (uint32_t page : pages) ASSERT_TRUE(atlas.use(page));
    const uint32_t added = placeBig(owner);
    for (uint32_t page : pages) EXPECT_TRUE(atlas.alive(page)) << "page " << page;
    EXPECT_TRUE(atlas.alive(added));
    EXPECT_GT(atlas.bytes(), CKXGlyphAtlas::kMaxBytes) << "the frame needs them all";
    atlas.frameEnded(frame);
    EXPECT_TRUE(atlas.alive(pages[0])) << "pages go only when room is needed";
    placeBig(owner);
    EXPECT_FALSE(atlas.alive(pages[0]));
    EXPECT_FALSE(atlas.alive(pages[1]));
    EXPECT_LE(atlas.bytes(), CKXGlyphAtlas::kMaxBytes);
}

TEST_F(AtlasRoom, AReleasedOwnersPagesStayUntilTheFramesThatUseThemEnd) {
    const uint32_t owner = atlas.newOwner();
    const uint32_t before = placeBig(owner);
    const uint64_t frame = atlas.frameBegun();
    const uint32_t used = placeBig(owner);
    atlas.releaseOwner(owner);
    EXPECT_FALSE(atlas.alive(before)) << "no frame being drawn samples it";
    EXPECT_TRUE(atlas.alive(used));
    atlas.frameEnded(frame);
    EXPECT_FALSE(atlas.alive(used));
    EXPECT_EQ(atlas.bytes(), 0u);
}

}  // namespace
