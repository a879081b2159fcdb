#include "stacked_pages.h"

#include "text/glyph_atlas.h"
#include "text/text_lock.h"

#include <algorithm>
#include <map>

namespace {

struct PageBytes {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<unsigned char> bytes;
};

// The glyph over its outline as fixed function samples it, mixed as the backend's textures mix
// a page of two channels: luminance the glyph's share of the two coverages, alpha both.
void mixPair(unsigned char glyphByte, unsigned char outlineByte, unsigned char* out) {
    const float glyph = static_cast<float>(glyphByte) / 255.0f;
    const float outline = static_cast<float>(outlineByte) / 255.0f * (1.0f - glyph);
    const float both = glyph + outline;
    const float share = both > 0.0f ? glyph / both : 0.0f;
    out[0] = static_cast<unsigned char>(share * 255.0f + 0.5f);
    out[1] = static_cast<unsigned char>(both * 255.0f + 0.5f);
}

// One texel of a page in the stack's form.
void stackTexel(const PageBytes& page, size_t at, int channels, PagePairs pairs,
                unsigned char* out) {
    if (channels == 1) {
        out[0] = page.bytes[at];
        return;
    }
    const unsigned char glyph = page.bytes[at * page.channels];
    const unsigned char outline = page.channels == 2 ? page.bytes[at * 2 + 1] : 0;
    if (pairs == PagePairs::AsShadersRead) {
        out[0] = glyph;
        out[1] = outline;
    } else if (page.channels == 2) {
        mixPair(glyph, outline, out);
    } else {  // no outline: all the text's colour, the coverage as alpha
        out[0] = 255;
        out[1] = glyph;
    }
}

// A quad whose outline grey changes nothing, as the backend tells them: a plate or a blank glyph.
bool greyChangesNothing(const CKXDrawList::GlyphQuad& quad) {
    const bool solid = quad.u0 == CKXDrawList::kSolidU && quad.v0 == CKXDrawList::kSolidV &&
                       quad.u1 == CKXDrawList::kSolidU && quad.v1 == CKXDrawList::kSolidV;
    return solid || quad.x[0] == quad.x[2] || quad.y[0] == quad.y[2];
}

}  // namespace

StackedPages stackGlyphPages(const CKXDrawList& list, PagePairs pairs,
                             std::vector<CKXDrawList::GlyphVertex>& glyphs) {
    StackedPages stack;
    // The page of every glyph vertex, and each page's bytes.
    std::vector<uint32_t> pageOfVertex(glyphs.size(), CKXDrawList::kNoPage);
    std::map<uint32_t, PageBytes> pages;
    for (const CKXDrawList::Run& run : list.runs()) {
        if (run.kind != CKXDrawList::RunKind::Glyphs) continue;
        const uint32_t page = list.pageOf(run);
        std::fill_n(pageOfVertex.begin() + run.first, run.count, page);
        if (page != CKXDrawList::kNoPage) pages[page];
    }
    {
        ZR_Guard guard(&textLock());
        for (auto& page : pages) {
            uint64_t revision = 0;
            PageBytes& p = page.second;
            if (!glyphAtlas().copyIfChanged(page.first, 0, p.bytes, &p.width, &p.height,
                                            &p.channels, &revision))
                stack.error = "a glyph page of the frame is gone";
            else if (p.channels == 2)
                stack.channels = 2;
        }
    }
    if (!stack.error.empty()) return stack;
    const auto& quads = list.glyphQuads();
    for (size_t q = 0; q < quads.size(); ++q) {
        const auto found = pages.find(pageOfVertex[q * 4]);
        if (found == pages.end() || found->second.channels != 2 || greyChangesNothing(quads[q]))
            continue;
        if (stack.outlineGrey >= 0.0f && quads[q].outlineGrey != stack.outlineGrey)
            stack.greysDiffer = true;
        stack.outlineGrey = quads[q].outlineGrey;
    }
    // Stacked: each page keeps its width, its rows and their two copies below the previous page.
    std::map<uint32_t, int> top;
    int height = 0;
    for (const auto& page : pages) {
        top[page.first] = height + 1;
        height += page.second.height + 2;
        stack.width = std::max(stack.width, page.second.width);
    }
    stack.height = std::max(height, 1);
    const int channels = stack.channels;
    stack.texels.assign(static_cast<size_t>(stack.width) * stack.height * channels, 0);
    for (const auto& page : pages) {
        const PageBytes& p = page.second;
        for (int row = -1; row <= p.height; ++row) {
            const int from = std::clamp(row, 0, p.height - 1);
            unsigned char* out =
                &stack.texels[static_cast<size_t>(top[page.first] + row) * stack.width * channels];
            for (int x = 0; x < p.width; ++x)
                stackTexel(p, static_cast<size_t>(from) * p.width + x, channels, pairs,
                           out + static_cast<size_t>(x) * channels);
        }
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto found = pages.find(pageOfVertex[i]);
        if (found == pages.end()) continue;  // a blank glyph: its quad has no area
        CKXDrawList::GlyphVertex& v = glyphs[i];
        const PageBytes& p = found->second;
        v.u = v.u * static_cast<float>(p.width) / static_cast<float>(stack.width);
        v.v = (static_cast<float>(top[found->first]) + v.v * static_cast<float>(p.height)) /
              static_cast<float>(stack.height);
    }
    stack.pages = pages.size();
    return stack;
}

