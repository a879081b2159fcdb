/*
 * Turns a recorded draw list into two vertex arrays and one alpha texture, and draws them with at
 * most two glDrawArrays calls. The constructor does the costly part: it notes the page each glyph
 * vertex samples, copies those pages from the atlas, stacks them in one image and rewrites the
 * texture coordinates to match. draw() only sets state and submits, so timing it leaves the
 * preparation out. A failure puts a text in error_ and leaves no texture, which ok() reports.
 */
#include "draw_list_floor.h"

#include "text/glyph_atlas.h"
#include "text/text_lock.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// GL_TEXTURE_RECTANGLE: on, it would hide the glyphs' 2D texture, as the host leaves it on.
constexpr GLenum kTextureRectangle = 0x84F5;

// One byte a texel and no padding between rows, so row r starts at r * width.
struct PageBytes {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
};

}  // namespace

DrawListFloor::DrawListFloor(const CKXDrawList& list)
    : lines_(list.lineVertices()), glyphs_(list.glyphVertices()) {
    // The page of every glyph vertex, and each page's bytes.
    std::vector<uint32_t> pageOfVertex(glyphs_.size(), CKXDrawList::kNoPage);
    std::map<uint32_t, PageBytes> pages;
    bool widthSet = false;
    for (const CKXDrawList::Run& run : list.runs()) {
        if (run.kind == CKXDrawList::RunKind::Lines) {
            // One draw call has one line width, so a list that mixes widths is refused. A list
            // without lines keeps the default width.
            if (widthSet && run.lineWidth != lineWidth_) error_ = "lines of more than one width";
            lineWidth_ = run.lineWidth;
            widthSet = true;
            continue;
        }
        std::fill_n(pageOfVertex.begin() + run.first, run.count, run.page);
        // Only creates the entry, so a page used by several runs is copied once below.
        if (run.page != CKXDrawList::kNoPage) pages[run.page];
    }
    {
        // The lock covers the copying alone and is released before any GL call.
        ZR_Guard guard(&textLock());
        for (auto& page : pages) {
            uint64_t revision = 0;
            int channels = 1;
            if (!glyphAtlas().copyIfChanged(page.first, 0, page.second.bytes, &page.second.width,
                                            &page.second.height, &channels, &revision))
                error_ = "a glyph page of the frame is gone";
            else if (channels != 1)
                error_ = "a glyph page of the frame holds outlines";
        }
    }
    // Leaves before a texture is made, so texture_ stays 0 and the destructor has nothing to
    // delete.
    if (!ok()) return;
    // Stacked: each page keeps its width, rows below the previous page's.
    int width = 1, height = 0;
    // The first row of each page in the stack. Pages of 256 x 256 and 512 x 128, in that order,
    // get rows 0 and 256 in an image of 512 x 384.
    std::map<uint32_t, int> top;
    for (const auto& page : pages) {
        top[page.first] = height;
        height += page.second.height;
        width = std::max(width, page.second.width);
    }
    // A frame without glyph pages still gets a texture of 1 x 1.
    height = std::max(height, 1);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (height > maxSize) {
        error_ = "the frame's glyph pages do not fit one texture";
        return;
    }
    // Zero is transparent: it fills the space to the right of pages narrower than the image.
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height, 0);
    for (const auto& page : pages)
        for (int row = 0; row < page.second.height; ++row)
            std::memcpy(&texels[static_cast<size_t>(top[page.first] + row) * width],
                        &page.second.bytes[static_cast<size_t>(row) * page.second.width],
                        static_cast<size_t>(page.second.width));
    // From page coordinates to those of the stack. With the two pages above, (0.5, 0.5) on the
    // first becomes (128 / 512, 128 / 384) = (0.25, 0.33), and on the second (0.5, (256 + 64) /
    // 384) = (0.5, 0.83).
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const auto found = pages.find(pageOfVertex[i]);
        if (found == pages.end()) continue;  // a blank glyph: its quad has no area
        CKXDrawList::GlyphVertex& v = glyphs_[i];
        v.u = v.u * static_cast<float>(found->second.width) / static_cast<float>(width);
        v.v = (static_cast<float>(top[found->first]) + v.v * static_cast<float>(found->second.height)) /
              static_cast<float>(height);
    }
    pages_ = pages.size();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The rows are tightly packed; at the default alignment of 4, a width that is no multiple of 4
    // would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

DrawListFloor::~DrawListFloor() {
    // Needs the context of the constructor to be current.
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

// Only the state the two draws need, nothing saved or queried: the bench's window keeps
// texturing and blending off between draws, as this leaves them.
void DrawListFloor::draw() const {
    glDisable(kTextureRectangle);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!lines_.empty()) {
        // The pointers go straight into the vectors, with a whole vertex as stride. No array
        // buffer may be bound, or GL would take them for offsets into it.
        glVertexPointer(2, GL_FLOAT, sizeof lines_[0], &lines_[0].x);
        glColorPointer(3, GL_FLOAT, sizeof lines_[0], &lines_[0].r);
        glLineWidth(lineWidth_);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines_.size()));
    }
    if (!glyphs_.empty()) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // An alpha texture leaves the vertex colour as it is and scales only its alpha, so each
        // texel acts as the glyph's coverage in the blend.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof glyphs_[0], &glyphs_[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof glyphs_[0], &glyphs_[0].u);
        glColorPointer(3, GL_FLOAT, sizeof glyphs_[0], &glyphs_[0].r);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(glyphs_.size()));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(kTextureRectangle);
}
