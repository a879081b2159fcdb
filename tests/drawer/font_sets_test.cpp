// Threads that lay text out at once hold font sets of their own, and share the glyph bitmaps: a
// glyph one set placed, a font of another set finds, and records the same quads over it.
#include "drawlist/draw_list.h"
#include "text/font_sets.h"
#include "text/recording_font.h"
#include "text/text_counters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kPixelSize = 23;
constexpr const wchar_t* kText = L"Shared 0123 \x4E2D\x6587 Wg";

struct Recorded {
    std::vector<CKXDrawList::GlyphVertex> vertices;
    std::vector<uint32_t> pages;
    uint64_t rasterised = 0;
};

// The text recorded by a font of the held set, and the bitmaps this thread made for it.
Recorded recordWith(const HeldFontSet& fonts, bool outline, bool paired) {
    Recorded recorded;
    CKXRecordingFont* font = fonts->fontFor(kPixelSize);
    if (font == nullptr) return recorded;
    const uint64_t before = threadTextMakeCounts().glyphsRasterised;
    CKXDrawList list;
    GlyphTarget target;
    target.list = &list;
    target.outline = outline;
    target.pairedOutline = paired;
    target.outlineGrey = 1.0f;
    font->record(kText, -1, target);
    recorded.rasterised = threadTextMakeCounts().glyphsRasterised - before;
    recorded.vertices = list.glyphVertices();
    for (const CKXDrawList::Run& run : list.runs()) recorded.pages.push_back(run.page);
    return recorded;
}

bool sameVertices(const std::vector<CKXDrawList::GlyphVertex>& a,
                  const std::vector<CKXDrawList::GlyphVertex>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const CKXDrawList::GlyphVertex &p = a[i], &q = b[i];
        if (p.x != q.x || p.y != q.y || p.u != q.u || p.v != q.v || p.r != q.r ||
            p.outlineGrey != q.outlineGrey)
            return false;
    }
    return true;
}

struct Form {
    const char* name;
    bool outline;
    bool paired;
};

class FontSetsThreads : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override { fontSets().clear(); }
    void TearDown() override { fontSets().clear(); }
};

TEST_P(FontSetsThreads, AGlyphOneSetPlacedAnotherFindsAndDrawsTheSame) {
    const Form form = GetParam();
    HeldFontSet primary(HeldFontSet::Which::Primary);
    const Recorded first = recordWith(primary, form.outline, form.paired);
    ASSERT_FALSE(first.vertices.empty());
    ASSERT_GT(first.rasterised, 0u);

    // The primary set is held here: the other thread gets another set, with fonts of its own.
    Recorded second;
    const CKXTextFontCache* otherFonts = nullptr;
    std::thread other([&] {
        HeldFontSet fonts;
        otherFonts = &fonts.fonts();
        second = recordWith(fonts, form.outline, form.paired);
    });
    other.join();
    ASSERT_NE(otherFonts, &primary.fonts());
    EXPECT_EQ(second.rasterised, 0u) << "the other set rasterised again what the first placed";
    EXPECT_TRUE(sameVertices(first.vertices, second.vertices));
    EXPECT_EQ(first.pages, second.pages);
}

INSTANTIATE_TEST_SUITE_P(Forms, FontSetsThreads,
                         ::testing::Values(Form{"glyphs", false, false},
                                           Form{"outlines", true, false},
                                           Form{"paired", false, true}),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
