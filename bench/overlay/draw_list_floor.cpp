/*
 * Keeps a draw list's vertices in client memory, grouped so that a frame takes few draw calls, and
 * draws them with fixed-function OpenGL. The constructor sorts blended shapes by kind and width,
 * refuses lists that one line width or one outline grey cannot serve, and uploads the stacked
 * glyph pages as a single texture. draw() then sends filled triangles, blended lines, plain lines
 * and glyphs in that order, setting by hand the state each needs. Callers check ok() first and
 * keep the context current, also for the destructor.
 */
#include "draw_list_floor.h"

#include <algorithm>

namespace {

// GL_TEXTURE_RECTANGLE: on, it would hide the glyphs' 2D texture, as the host leaves it on.
constexpr GLenum kTextureRectangle = 0x84F5;

}  // namespace

// The vertices are copied because draw() points GL straight at these vectors. The shapes are
// gathered before the first ok() test, and the texture is made last, so a refused list leaves
// texture_ at 0.
DrawListFloor::DrawListFloor(const CKXDrawList& list)
    : lines_(list.lineVertices()), glyphs_(list.glyphVertices()) {
    bool widthSet = false;
    gatherShapes(list);
    for (const CKXDrawList::Run& run : list.runs()) {
        if (run.kind != CKXDrawList::RunKind::Lines) continue;
        // The first line run sets the width and later ones must equal it exactly, because the
        // lines share one glDrawArrays call and the width cannot change within it. Runs of 2, 2
        // and 3 are refused at the third.
        if (widthSet && run.lineWidth != lineWidth_) error_ = "lines of more than one width";
        lineWidth_ = run.lineWidth;
        widthSet = true;
    }
    if (!ok()) return;
    const StackedPages stack = stackGlyphPages(list, PagePairs::MixedForFixedFunction, glyphs_);
    // One grey for the combiner's constant colour, as a frame without KX_LABEL_CONTRAST has.
    if (stack.greysDiffer) error_ = "outlines of more than one grey";
    // Replaces the message about greys if both apply, so error() reports the stacking problem.
    if (!stack.error.empty()) error_ = stack.error;
    if (!ok()) return;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (stack.height > maxSize) {
        error_ = "the frame's glyph pages do not fit one texture";
        return;
    }
    pages_ = stack.pages;
    pairs_ = stack.channels == 2;
    // A negative grey from the stacking becomes 0, black, so the combiner gets a usable constant:
    // -1 gives 0 and 0.2 stays 0.2.
    outlineGrey_ = std::max(stack.outlineGrey, 0.0f);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // One channel is loaded as alpha, so under GL_MODULATE the colour stays the vertex's and the
    // coverage scales its alpha. Two channels are loaded as luminance and alpha, which the
    // combiner reads separately.
    const GLenum format = pairs_ ? GL_LUMINANCE_ALPHA : GL_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, pairs_ ? GL_LUMINANCE8_ALPHA8 : GL_ALPHA, stack.width,
                 stack.height, 0, format, GL_UNSIGNED_BYTE, stack.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

DrawListFloor::~DrawListFloor() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

// Groups by width across the whole list, however the runs alternate: blended runs of widths 1, 2
// and 1 give two groups, the first holding the vertices of the first and third runs. Groups stand
// in the order their widths first appear.
void DrawListFloor::gatherShapes(const CKXDrawList& list) {
    const std::vector<CKXDrawList::ShapeVertex>& shapes = list.shapeVertices();
    for (const CKXDrawList::Run& run : list.runs()) {
        const auto first = shapes.begin() + run.first, last = first + run.count;
        if (run.kind == CKXDrawList::RunKind::Triangles)
            triangles_.insert(triangles_.end(), first, last);
        if (run.kind != CKXDrawList::RunKind::BlendedLines) continue;
        auto same = std::find_if(blendedLines_.begin(), blendedLines_.end(),
                                 [&](const BlendedLines& b) { return b.width == run.lineWidth; });
        // insert returns an iterator to the new group, so same stays usable even if the vector had
        // to move its elements.
        if (same == blendedLines_.end())
            same = blendedLines_.insert(blendedLines_.end(), BlendedLines{run.lineWidth, {}});
        same->vertices.insert(same->vertices.end(), first, last);
    }
}

namespace {

// Unit 0's combiner as the backend sets it for glyphs over their outlines: the colour from the
// vertex's where the luminance is 1 to the constant grey where it is 0, the alpha the vertex's
// times the texture's.
void combineGlyphOverOutline(float grey) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // Interpolation gives source 0 * source 2 + source 1 * (1 - source 2). With luminance 0.25, a
    // vertex red of 1.0 and a grey of 0.2, the red is 0.25 * 1.0 + 0.75 * 0.2 = 0.4.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
    // The alpha is a plain product, so a vertex alpha of 0.5 over a texture alpha of 0.8 gives
    // 0.4.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    const GLfloat colour[4] = {grey, grey, grey, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
}

}  // namespace

// Untextured, blended over as plates are.
void DrawListFloor::drawShapes() const {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!triangles_.empty()) {
        // The last argument is a client address, which GL takes as such only while no buffer is
        // bound to GL_ARRAY_BUFFER; the same holds for the other pointers in this class.
        glVertexPointer(2, GL_FLOAT, sizeof triangles_[0], &triangles_[0].x);
        glColorPointer(4, GL_FLOAT, sizeof triangles_[0], &triangles_[0].r);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles_.size()));
    }
    for (const BlendedLines& lines : blendedLines_) {
        glVertexPointer(2, GL_FLOAT, sizeof lines.vertices[0], &lines.vertices[0].x);
        glColorPointer(4, GL_FLOAT, sizeof lines.vertices[0], &lines.vertices[0].r);
        // The width is state read at the draw and not a vertex attribute, hence one call for each
        // group.
        glLineWidth(lines.width);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.vertices.size()));
    }
    glDisable(GL_BLEND);
}

// Only the state the draws need, nothing saved or queried: the bench's window keeps
// texturing and blending off between draws, as this leaves them, and the texture environment
// GL_MODULATE.
void DrawListFloor::draw() const {
    glDisable(kTextureRectangle);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!triangles_.empty() || !blendedLines_.empty()) drawShapes();
    if (!lines_.empty()) {
        glVertexPointer(2, GL_FLOAT, sizeof lines_[0], &lines_[0].x);
        // Three components: GL fills the alpha with 1.
        glColorPointer(3, GL_FLOAT, sizeof lines_[0], &lines_[0].r);
        glLineWidth(lineWidth_);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines_.size()));
    }
    if (!glyphs_.empty()) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (pairs_)
            combineGlyphOverOutline(outlineGrey_);
        else
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // On for the glyphs alone; the other draws set no texture coordinate pointer, and an
        // enabled array would be read through whatever pointer was set last.
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof glyphs_[0], &glyphs_[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof glyphs_[0], &glyphs_[0].u);
        // With the alpha, as the backend gives it: plates carry theirs.
        glColorPointer(4, GL_FLOAT, sizeof glyphs_[0], &glyphs_[0].r);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(glyphs_.size()));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The combiner belongs to the texture unit and would outlast this call, so it is put back
        // for whatever draws textured next.
        if (pairs_) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Set without asking what it was before, so the target is on after each call, even if it was
    // off at the start.
    glEnable(kTextureRectangle);
}
